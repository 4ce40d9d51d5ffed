/*
 * Wraps the descriptor remover for the cleanup. Both entry points refuse texts holding a
 * replacement character, then build a remover whose keep test names stores and the user's own
 * work. They run it and turn a report with errors or kept names into an exception.
 */
#include "cleanup/SafeRemoval.h"

#include "cleanup/PartialDeletion.h"
#include "cleanup/PathRule.h"
#include "platform/DescriptorRemover.h"
#include "platform/PersonalStores.h"
#include "platform/WorkEvidence.h"
#include "support/PathText.h"

#include <QFile>
#include <cerrno>

namespace qm {

namespace {

const QString kOwnWork =
    QStringLiteral("work of your own (an autosave, a draft, a history, a login or the like)");

// A replacement character stands for a byte that wasn't UTF-8: written back
// it is other bytes, and names another file. Refused as the path rule does.
void refuseInexact(const QString& base, const QString& path) {
    // Both the base and the target are checked, since either one holding U+FFFD would name another
    // place on disk.
    for (const QString* text : {&base, &path})
        if (text->contains(QChar::ReplacementCharacter))
            throw Error(inexactPathRefusal().message);
}

DescriptorRemover remover(const QString& base, const Platform& platform) {
    DescriptorRemover remover(base);
    const PersonalStores* stores = platform.personalStores;
    const WorkEvidence* evidence = platform.workEvidence;
    // With neither table on the platform, the remover gets no keep test at all.
    if (!stores && !evidence)
        return remover;
    // The lambda copies the two pointers, so the tables must outlive the remover. Stores are
    // tested first, so a name that matches both is reported as a store.
    remover.setKeep([stores, evidence](const QByteArray& bytes) {
        const QString name = QFile::decodeName(bytes);
        if (stores)
            if (const QString* app = stores->fileOwner(name))
                return QStringLiteral("a store of ") + *app;
        if (evidence && evidence->match(name))
            return kOwnWork;
        return QString();
    });
    return remover;
}

// One sentence: what stayed and why.
QString keptText(const RemovalReport& report) {
    const RemovalReport::Kept& first = report.kept.front();
    const QString path = shortPathText(QFile::decodeName(first.path));
    // The count leaves out the first kept entry, which is named: three kept entries give "and 2
    // more".
    const auto more = static_cast<qsizetype>(report.kept.size() - 1);
    if (more == 0)
        return QStringLiteral("\u201c%1\u201d was kept, with the folders that hold it: its name "
                              "marks %2, which is never deleted for good.")
            .arg(path, first.why);
    return QStringLiteral("\u201c%1\u201d and %2 more were kept, with the folders that hold them: "
                          "the first one's name marks %3, which is never deleted for good.")
        .arg(path)
        .arg(more)
        .arg(first.why);
}

void throwFailure(const RemovalReport& report) {
    if (!report.kept.empty()) {
        QString text = keptText(report);
        // Errors alongside the kept names are appended to the same text.
        if (!report.succeeded())
            text += u' ' + report.errorText();
        throw PartialDeletion(Error(text));
    }
    const Error first(report.errorText());
    // With nothing kept, partial removal gives PartialDeletion and no removal at all gives the
    // plain error.
    if (report.partial())
        throw PartialDeletion(first);
    throw first;
}

} // namespace

void emptyFolder(const QString& base, const QString& folder, const Platform& platform) {
    refuseInexact(base, folder);
    const RemovalReport report = remover(base, platform).empty(folder);
    if (!report.succeeded() || !report.kept.empty())
        throwFailure(report);
}

bool removeItem(const QString& base, const QString& path, const Platform& platform) {
    refuseInexact(base, path);
    const RemovalReport report = remover(base, platform).remove(path);
    if (!report.succeeded() || !report.kept.empty())
        throwFailure(report);
    // Reached only when the report succeeded with nothing kept; returns true unless the path was
    // already gone.
    return !report.alreadyGone;
}

} // namespace qm
