#pragma once

#include "cleanup/RiskGroup.h"
#include "support/Json.h"

#include <QHashFunctions>
#include <QString>
#include <QStringList>
#include <optional>
#include <variant>

namespace qm {

// One thing that can be picked and cleaned. Its id's prefix tells where it
// came from: "known:", "large:", "artifact:", "library:" or "uninstall:"
// followed by a path, "ai:" followed by a plan action's id, or "appcaches".
struct CleanupItem {
    // How an item is cleaned.
    class Disposal {
    public:
        enum class Kind { DeleteForGood, MoveToTrash, RunTool, Manual };

        struct DeleteForGood {
            bool operator==(const DeleteForGood&) const = default;
        };
        struct MoveToTrash {
            bool operator==(const MoveToTrash&) const = default;
        };
        // `command` is an allow-listed tool command's id; `arguments` is absent
        // for the commands that take none (absent differs from empty).
        struct RunTool {
            QString command;
            std::optional<QStringList> arguments;
            bool operator==(const RunTool&) const = default;
        };
        // Not cleaned by the program: `label` is a short badge, `reason` the
        // sentence that explains it. A manual item can never be picked.
        struct Manual {
            QString label;
            QString reason;
            bool operator==(const Manual&) const = default;
        };

        using Value = std::variant<DeleteForGood, MoveToTrash, RunTool, Manual>;

        Disposal() = default;
        Disposal(DeleteForGood value) : value_(value) {}
        Disposal(MoveToTrash value) : value_(value) {}
        Disposal(RunTool value) : value_(std::move(value)) {}
        Disposal(Manual value) : value_(std::move(value)) {}

        static Disposal deleteForGood() { return DeleteForGood{}; }
        static Disposal moveToTrash() { return MoveToTrash{}; }
        static Disposal runTool(QString command) {
            RunTool tool;
            tool.command = std::move(command);
            return tool;
        }
        static Disposal runTool(QString command, std::optional<QStringList> arguments) {
            return RunTool{std::move(command), std::move(arguments)};
        }
        static Disposal manual(QString label, QString reason) {
            return Manual{std::move(label), std::move(reason)};
        }

        Kind kind() const { return static_cast<Kind>(value_.index()); }
        bool isManual() const { return kind() == Kind::Manual; }
        const Value& value() const { return value_; }
        // The carried values when the disposal is of that case, else null.
        const RunTool* asRunTool() const { return std::get_if<RunTool>(&value_); }
        const Manual* asManual() const { return std::get_if<Manual>(&value_); }

        // The keyed form: {"<case name>": {<labelled values>}}.
        Json toJson() const;
        // Reads the keyed form. Of the object's keys only the four case names
        // count, and exactly one must be present. Throws qm::Error.
        static Disposal fromJson(const Json& json);

        bool operator==(const Disposal&) const = default;

    private:
        Value value_ = DeleteForGood{};
    };

    QString id;
    QString name;
    // The second line under the name, as a rule the place with the home as "~".
    QString detail;
    // Absolute paths the item covers.
    QStringList paths;
    qint64 bytes = 0;
    RiskGroup group = RiskGroup::Protected;
    Disposal disposal;
    // The inspector's explanation; may be empty.
    QString about;
    std::optional<qint64> modifiedDaysAgo;
    // Cleaning needs the administrator password.
    bool needsAdmin = false;
    // The id of an item of the same cleanup that must be done (or already
    // gone) before this one is touched; when it isn't, this one is kept. An
    // app's leftovers name the app's own item: they go only with the app.
    std::optional<QString> onlyAfter;
    // An AppImage's own item: the file it was when the item was made. The
    // item is touched only while its one path is still that file (same
    // device and inode) and still an AppImage; an inode of 0 means it was
    // none when the item was made.
    struct SameFile {
        quint64 device = 0;
        quint64 inode = 0;
        bool operator==(const SameFile&) const = default;
    };
    std::optional<SameFile> appImage;

    bool operator==(const CleanupItem&) const = default;
};

size_t qHash(const CleanupItem::Disposal& disposal, size_t seed = 0) noexcept;
size_t qHash(const CleanupItem& item, size_t seed = 0) noexcept;

} // namespace qm
