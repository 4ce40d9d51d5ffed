#pragma once

#include "platform/DesktopService.h"

#include <QStringList>

namespace qm::test {

// A desktop that records what it was asked, one line per call
// ("badge 1", "clear badge", "attention", "open url ...", "open file ...",
// "reveal ...", "open trash ...", "launch <id>"), with an active flag the test sets
// and whether a program takes what is opened (cleared: nothing does, as on a
// desktop without one).
class RecordingDesktop : public DesktopService {
public:
    bool active = true;
    bool opens = true;
    QStringList calls;

    bool isActive() const override { return active; }
    void setBadge(const QString& text) override { calls << QStringLiteral("badge ") + text; }
    void clearBadge() override { calls << QStringLiteral("clear badge"); }
    void requestAttention() override { calls << QStringLiteral("attention"); }
    bool openUrl(const QUrl& url) override {
        calls << QStringLiteral("open url ") + url.toString();
        return opens;
    }
    bool openFile(const QString& path) override {
        calls << QStringLiteral("open file ") + path;
        return opens;
    }
    void reveal(const QStringList& paths, std::function<void(bool shown)> done) override {
        calls << QStringLiteral("reveal ") + paths.join(u'|');
        if (done)
            done(opens);
    }
    void openTrash(const QString& filesFolder, std::function<void(bool opened)> done) override {
        calls << QStringLiteral("open trash ") + filesFolder;
        if (done)
            done(opens);
    }
    void launchDesktopEntry(const QString& id) override { calls << QStringLiteral("launch ") + id; }

    // The program became active again.
    void activate() {
        active = true;
        emit becameActive();
    }
};

} // namespace qm::test
