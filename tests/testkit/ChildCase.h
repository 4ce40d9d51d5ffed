#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

namespace qm::test {

// A DISABLED_ case of the calling test program, run again in a child process
// by a case that needs another user or its own mount namespace.
struct ChildCase {
    enum class As {
        Nobody,            // user nobody (needs root)
        NobodyWhenRoot,    // user nobody when we are root, else ourselves
        OwnMountNamespace, // unshare -m --propagation private
        Self,              // ourselves, only the environment differs
    };
    QString test{}; // "Suite.DISABLED_Name"
    As as = As::Nobody;
    QStringList environment{}; // "NAME=value" entries added to ours
    // Folders the child must reach: opened for reading and passing by others
    // when it runs as nobody (each must be the case's own temporary folder).
    QStringList reachable{};
    QString mountScript{}; // shell text run first in the namespace (mounts)
};

struct ChildRun {
    QString test;
    QString refused; // why the child could not run as asked; empty when it ran
    int exitCode = -1;
    QByteArray output; // standard output, then standard error

    // The case ran and passed.
    bool passed() const;
};

// Runs the case and waits for it. Refused when the user or the namespace is
// not available here, or when nobody cannot reach a folder of `reachable`.
ChildRun runDisabledCase(const ChildCase& child);

// Why a child dropped to user nobody cannot run here or cannot reach every
// folder of `folders`; empty when it can. Checks only: opens nothing.
QString nobodyRefusal(const QStringList& folders = {});

} // namespace qm::test

// Runs a child case into `run` (a new const variable), or makes the calling
// test skip with the reason when the child is refused.
// Makes the calling test skip with the reason when a child dropped to user
// nobody could not run here or reach the folders given (a QStringList).
#define QM_NEEDS_NOBODY(...)                                                                       \
    if (const QString qmWhyNot = ::qm::test::nobodyRefusal(__VA_ARGS__); !qmWhyNot.isEmpty())      \
    GTEST_SKIP() << qmWhyNot.toStdString()

#define QM_RUN_CHILD_CASE(run, ...)                                                                \
    const ::qm::test::ChildRun run = ::qm::test::runDisabledCase(__VA_ARGS__);                     \
    if (!run.refused.isEmpty())                                                                    \
    GTEST_SKIP() << run.refused.toStdString()
