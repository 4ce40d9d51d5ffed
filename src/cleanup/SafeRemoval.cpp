#include "cleanup/SafeRemoval.h"

#include "cleanup/PartialDeletion.h"
#include "cleanup/PathRule.h"
#include "platform/DescriptorRemover.h"

#include <cerrno>

namespace qm {

namespace {

// A replacement character stands for a byte that wasn't UTF-8: written back
// it is other bytes, and names another file. Refused as the path rule does.
void refuseInexact(const QString& base, const QString& path) {
    for (const QString* text : {&base, &path})
        if (text->contains(QChar::ReplacementCharacter))
            throw Error(inexactPathRefusal().message);
}

void throwFailure(const RemovalReport& report) {
    const Error first(report.errorText());
    if (report.partial())
        throw PartialDeletion(first);
    throw first;
}

} // namespace

void emptyFolder(const QString& base, const QString& folder) {
    refuseInexact(base, folder);
    const RemovalReport report = DescriptorRemover(base).empty(folder);
    if (!report.succeeded())
        throwFailure(report);
}

bool removeItem(const QString& base, const QString& path) {
    refuseInexact(base, path);
    const RemovalReport report = DescriptorRemover(base).remove(path);
    if (!report.succeeded())
        throwFailure(report);
    return !report.alreadyGone;
}

} // namespace qm
