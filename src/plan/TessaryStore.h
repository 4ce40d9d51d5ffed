#pragma once

#include "plan/JSONValue.h"
#include "plan/Placeholders.h"
#include "support/Json.h"

#include <QByteArray>
#include <QDateTime>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

namespace qm {

class Platform;

// The personal plan's files in the program's data folder: the plan settings
// ("tessary.json"), the plan still being written on the server
// ("plan-being-written.json", so that it can be resumed after a quit) and the
// last plan received with the actions already cleaned ("last-plan.json").
// Nothing here reports an error: a failed write leaves the old file whole, and
// a file that can't be read counts as missing.
class TessaryStore {
public:
    // The plan settings.
    struct Saved {
        // Made before anything is read, so there always is one.
        QString deviceID = newDeviceID();
        bool replaceFileNames = true;
        bool askBeforeEach = false;
        bool hasSent = false;

        bool operator==(const Saved&) const = default;

        // Every key, always.
        Json toJson() const;
        // Takes each key that is there (JSON null counts as missing) and keeps
        // the default of the others; a key of the wrong type, or a document
        // that isn't an object, throws qm::Error.
        static Saved fromJson(const Json& json);
        static QString newDeviceID();
    };

    // A plan being written on the server.
    struct PendingPlan {
        QString runID;
        QString resultKey; // the run's key, standard base64
        Placeholders placeholders;
        QDateTime started; // stored in UTC, whole seconds

        bool operator==(const PendingPlan&) const = default;

        Json toJson() const;
        // Every key is required. Throws qm::Error.
        static PendingPlan fromJson(const Json& json);
    };

    // What "last-plan.json" holds once decoded.
    struct StoredPlan {
        JSONValue plan;
        QSet<QString> cleaned;
    };

    // `folder` is created (0700, with its parents) on the first write.
    explicit TessaryStore(QString folder) : folder_(std::move(folder)) {}
    // The program's data folder for this home folder.
    static TessaryStore forHome(const QString& home, const Platform& platform);

    const QString& folder() const { return folder_; }
    QString settingsFile() const;
    QString pendingFile() const;
    QString lastPlanFile() const;

    // The form of "tessary.json" and "plan-being-written.json": pretty-printed,
    // keys sorted.
    static QByteArray encode(const Json& value);

    // Writes `bytes` to `path` atomically, the file private to its owner
    // (0600, also when an older copy was wider). Nothing for absent bytes.
    // Never fails: errors leave the old file as it was.
    void write(const std::optional<QByteArray>& bytes, const QString& path) const noexcept;

    // "tessary.json".
    void saveSettings(const Saved& settings) const noexcept;
    // Nothing for a missing file or one that doesn't decode.
    std::optional<Saved> loadSettings() const;

    // Writes "plan-being-written.json", or removes it for nothing.
    void savePending(const std::optional<PendingPlan>& pending) const noexcept;
    // Nothing for a missing file or one that doesn't decode.
    std::optional<PendingPlan> loadPending() const;

    // Writes "last-plan.json" with the plan's compact JSON (as base64) and the
    // cleaned ids in code-point order; removes it for no plan.
    void savePlan(const std::optional<JSONValue>& plan,
                  const QSet<QString>& cleaned) const noexcept;
    // Nothing for a missing file or any failure on the way.
    std::optional<StoredPlan> loadPlan() const;

private:
    void remove(const QString& path) const noexcept;

    QString folder_;
};

} // namespace qm
