// Asking for a personal plan and showing what is sent for it.
#include "app/AppModel.h"
#include "platform/TemporaryFolder.h"
#include "support/AtomicFile.h"
#include "support/Error.h"
#include "support/Json.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>
#include <sys/stat.h>
#include <unistd.h>

namespace qm {

namespace {

// The folder exists as a real folder of this user's, readable by nobody
// else; a folder made earlier with a wider mode is narrowed.
void makeOwnPrivateFolder(const QString& folder) {
    makePrivateFolder(folder);
    const QByteArray path = QFile::encodeName(folder);
    struct stat info {};
    if (::lstat(path.constData(), &info) != 0 || !S_ISDIR(info.st_mode) ||
        info.st_uid != ::geteuid())
        throw Error(QStringLiteral("%1 is not a private folder").arg(folder));
    if ((info.st_mode & 07777) != 0700 && ::chmod(path.constData(), 0700) != 0)
        throw Error(QStringLiteral("%1 can't be made private").arg(folder));
}

} // namespace

void AppModel::writePlanTapped() {
    assertMainThread();
    // The places that offer a plan say why there is none; nothing is sent.
    if (!hasPlanServer())
        return;
    if (tessary_->writing()) {
        tessary_->setShowingWriting(true);
        return;
    }
    const TessaryStore::Saved& saved = tessary_->saved();
    if (!saved.hasSent || saved.askBeforeEach) {
        tessary_->setShowingWhatsSent(true);
        refreshRedaction();
        return;
    }
    tessary_->setConfirmingPlan(true);
}

void AppModel::refreshRedaction() {
    assertMainThread();
    tessary_->setRedaction(std::nullopt);
    if (!scanURL_)
        return;
    // Runs on by itself; a failure leaves no summary.
    prepareRedaction(*scanURL_, tessary_->saved().replaceFileNames);
}

Redaction AppModel::makeRedaction(const QString& scanURL, bool replaceFileNames) {
    return Redaction(JSONValue::parse(readScanFile(scanURL)), replaceFileNames);
}

QCoro::Task<> AppModel::prepareRedaction(QString scanURL, bool replaceFileNames) {
    QPointer<AppModel> self(this);
    // Named, never temporaries of the await: they must live across it.
    QCoro::Task<Redaction> work = background_.run(
        [scanURL, replaceFileNames] { return makeRedaction(scanURL, replaceFileNames); });
    std::optional<Redaction> redaction;
    try {
        Redaction built = co_await work;
        redaction = std::move(built);
    } catch (...) {
        // No summary; the sheet goes on showing that none is there.
    }
    if (!self || stopping_.isCancelled() || !redaction)
        co_return;
    // A newer build for the changed setting is on its way.
    if (tessary_->saved().replaceFileNames != replaceFileNames)
        co_return;
    tessary_->setRedaction(std::move(redaction));
}

QString AppModel::Environment::previewFolderFromEnvironment() {
    // Never a path built from an empty or relative folder text: the runtime
    // folder when usable, else the cache folder, else a private folder of
    // this account in the temporary folder.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (isUsableFolder(runtime))
        return runtime + QStringLiteral("/Quillmoor");
    if (cache.startsWith(QLatin1Char('/')))
        return cache + QStringLiteral("/Quillmoor");
    return temporaryFolder() + QStringLiteral("/Quillmoor-") + QString::number(::getuid());
}

QString AppModel::previewFile() const {
    const QString folder = environment_.previewFolder.isEmpty()
                               ? Environment::previewFolderFromEnvironment()
                               : environment_.previewFolder;
    return folder + QStringLiteral("/What Quillmoor sends.json");
}

bool AppModel::openWhatIsSent() {
    assertMainThread();
    if (!tessary_->redaction())
        return true;
    const QString path = previewFile();
    try {
        const QByteArray bytes = jsonBytes(tessary_->redaction()->scan.toJson());
        makeOwnPrivateFolder(QFileInfo(path).absolutePath());
        writeFileAtomically(path, bytes);
    } catch (const std::exception&) {
        return true; // the preview is a convenience; nothing to tell
    }
    return !environment_.desktop || environment_.desktop->openFile(path);
}

} // namespace qm
