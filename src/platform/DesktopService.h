#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>

namespace qm {

// What the program asks of the desktop: whether it is the active
// application, the launcher badge and attention request, opening addresses
// and files, and showing a file in the file manager. A recording stand-in
// takes its place in tests.
class DesktopService : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    ~DesktopService() override = default;

    virtual bool isActive() const = 0;
    // A short text on the program's launcher icon ("1"), where the desktop shows one.
    virtual void setBadge(const QString& text) = 0;
    virtual void clearBadge() = 0;
    // Asks the desktop to draw the user's eye to the program's window.
    virtual void requestAttention() = 0;
    // Opens the address with the program the desktop chooses for it; false
    // when no program on this desktop takes it.
    virtual bool openUrl(const QUrl& url) = 0;
    // Opens the file with the application the desktop chooses for it; false
    // when no program on this desktop takes it.
    virtual bool openFile(const QString& path) = 0;
    // Shows the files selected in the file manager (one request for all),
    // else opens the first one's folder. `done` (may be empty) learns once
    // whether anything showed them, as for openTrash; no paths ask nothing.
    virtual void reveal(const QStringList& paths, std::function<void(bool shown)> done) = 0;
    // Shows the Trash in the file manager, else opens `filesFolder` (the
    // Trash's files folder) when it exists. `done` learns once whether
    // anything showed it: at once, or later from the event loop when the
    // file manager is asked (it may be empty).
    virtual void openTrash(const QString& filesFolder, std::function<void(bool opened)> done) = 0;
    // Starts the application of the desktop entry with desktop id `id` (its
    // file name without ".desktop") in the desktop's application folders;
    // nothing when no folder has one or the id is not a plain name.
    virtual void launchDesktopEntry(const QString& id) = 0;

signals:
    // The program became the active application.
    void becameActive();
};

} // namespace qm
