#pragma once

#include "cleanup/CleanupItem.h"
#include "plan/PlanGroup.h"
#include "platform/Platform.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <variant>

namespace qm {

// One explained action of a personal plan that the user may tick.
struct AIAction {
    // What the action does.
    class Operation {
    public:
        enum class Kind { Delete, Trash, Command, UninstallApp, Open, Review };

        // Delete for good; `contentsOnly` asks to keep the folders themselves.
        struct Delete {
            QStringList paths;
            bool contentsOnly = false;
            bool operator==(const Delete&) const = default;
        };
        struct Trash {
            QStringList paths;
            bool operator==(const Trash&) const = default;
        };
        // An allow-listed tool command by id, with the arguments the plan names.
        struct Command {
            QString id;
            QStringList arguments;
            bool operator==(const Command&) const = default;
        };
        // The app and its related files go to the Trash.
        struct UninstallApp {
            QString appPath;
            std::optional<QString> bundleID;
            QStringList related;
            bool operator==(const UninstallApp&) const = default;
        };
        // Done by hand: what to open and the steps, in order.
        struct Open {
            QString target;
            QStringList steps;
            bool operator==(const Open&) const = default;
        };
        // Files to look through; `hint` says what to look for.
        struct Review {
            QStringList paths;
            QString hint;
            bool operator==(const Review&) const = default;
        };

        using Value = std::variant<Delete, Trash, Command, UninstallApp, Open, Review>;

        Operation() = default;
        Operation(Delete value) : value_(std::move(value)) {}
        Operation(Trash value) : value_(std::move(value)) {}
        Operation(Command value) : value_(std::move(value)) {}
        Operation(UninstallApp value) : value_(std::move(value)) {}
        Operation(Open value) : value_(std::move(value)) {}
        Operation(Review value) : value_(std::move(value)) {}

        Kind kind() const { return static_cast<Kind>(value_.index()); }
        const Value& value() const { return value_; }
        template <typename T> const T* as() const { return std::get_if<T>(&value_); }

        bool operator==(const Operation&) const = default;

    private:
        Value value_ = Delete{};
    };

    QString id; // lower-case words joined by hyphens; ticks refer to it
    QString title;
    QString explanation;
    QString riskExplanation;
    QString sideEffects;
    QString evidence;
    PlanGroup group = PlanGroup::Safe; // never Keep
    QString category;                  // the plan's content group id
    std::optional<QString> app;
    std::optional<std::int64_t> bytes;
    bool preselected = false;
    QStringList quitApps;
    QStringList runningApps;
    bool admin = false; // what the plan says; the cleanup item decides for itself
    Operation operation;
    // Cache folders inside the home that a tool command also covers.
    QStringList cacheFolders;

    bool operator==(const AIAction&) const = default;

    // The paths the action touches (cache folders not included): the app
    // followed by its related files for an uninstall, the target of an open
    // action when it is absolute, none for a command.
    QStringList paths() const;

    // A short label of the action's kind ("Deletes", "Docker cleanup").
    QString kindLabel() const;

    // One line saying what the action acts on, paths inside `home` as "~".
    QString detail(const QString& home) const;

    // The cleanup item that carries out the action (id "ai:" + id), or
    // nothing for actions done by hand. Every path is judged by the path rule
    // and the home-folder rule; a path outside `home` stays only where the
    // administrator operations allow it (a move goes into the Trash of `home`),
    // else the item becomes manual.
    std::optional<CleanupItem> cleanupItem(const QString& home, const Platform& platform) const;
};

} // namespace qm
