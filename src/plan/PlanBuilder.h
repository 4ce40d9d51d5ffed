#pragma once

#include "cleanup/AppUninstaller.h"
#include "cleanup/CleanupItem.h"
#include "plan/AIPlan.h"
#include "plan/JSONValue.h"
#include "platform/Platform.h"
#include "scanning/ScanReport.h"
#include "support/Error.h"

#include <QList>
#include <QString>
#include <optional>

namespace qm {

// Turns a plan received from the plan server (its names already put back)
// into the plan that is shown. Only what passes the plan's fixed rules is
// kept: a plan that breaks a rule about the whole plan is refused, an action
// that breaks one is listed as dropped with its reasons, and a breakdown,
// keep or warning entry that breaks one is left out. Holds no state; safe to
// call from any thread.
namespace PlanBuilder {

// The whole plan was refused. `text()` is the location and message of the
// rule that refused it; the message a person sees wraps it in a sentence
// saying that nothing of the plan is shown.
class Rejection : public Error {
public:
    static Rejection notAPlan(const QString& text);

    const QString& text() const noexcept { return text_; }

    friend bool operator==(const Rejection& a, const Rejection& b) { return a.text_ == b.text_; }

private:
    explicit Rejection(QString text);

    QString text_;
};

// Builds the plan `suggestions` against `scan`, the scan report's JSON as the
// scanner wrote it. `home` is the home folder the scan is about: the cache
// folders of tool commands lie inside it; `platform` adds its own cache
// places. Throws Rejection; fails for
// no other reason: anything missing or of the wrong type takes a default.
AIPlan build(const JSONValue& suggestions, const JSONValue& scan, const Platform& platform,
             const QString& home);

// What a plan's uninstall_app action cleans: the app's own item (its id
// "ai:" + the action's id, named by the action), then one item for each
// related path the uninstaller would take with the app, each waiting for
// the app's. `kept` are the related paths that stay, each with why.
struct UninstallItems {
    QList<CleanupItem> items;
    QList<AppUninstaller::Leftover> kept;
};
// Nothing when the action uninstalls nothing, or `report` lists no app at
// its path that `uninstaller` may remove.
std::optional<UninstallItems> uninstallItems(const AIAction& action, const ScanReport& report,
                                             const AppUninstaller& uninstaller);

} // namespace PlanBuilder

} // namespace qm
