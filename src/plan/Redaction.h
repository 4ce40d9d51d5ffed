#pragma once

#include "plan/JSONValue.h"
#include "plan/Placeholders.h"

#include <QList>
#include <QString>

namespace qm {

// The scan summary as it is sent for a plan: the account name, other
// accounts' names, device names and, when the user allows it, large files'
// names are replaced by placeholders. Built off the main thread; a pure
// function of its inputs.
struct Redaction {
    // A before-and-after pair the what-is-sent sheet shows.
    struct Example {
        QString label;
        QString original;
        QString sent;
        bool operator==(const Example&) const = default;
    };

    JSONValue scan; // the redacted summary
    Placeholders placeholders;
    QList<Example> examples; // at most three: home folder, large file, backup
    bool accountReplaced = false;
    int otherAccounts = 0;
    int devices = 0;
    int files = 0;

    Redaction() = default;
    // `scan` is the whole scan report as the scanner wrote it. Never fails:
    // whatever is missing or of another shape is left as it is.
    Redaction(const JSONValue& scan, bool replaceFileNames);

    bool operator==(const Redaction&) const = default;

    // Whether a device name is only a product name ("iPhone 15 Pro Max"),
    // which identifies nobody and is sent as it is.
    static bool isGenericDeviceName(const QString& name);
};

} // namespace qm
