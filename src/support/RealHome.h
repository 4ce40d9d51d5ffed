#pragma once

#include <QString>

namespace qm {

// The user's real home folder: the password database's entry for the real user
// id, else the process's home directory. Computed once; safe from any thread.
const QString& realHomePath();

namespace detail {
// The lookup itself, for tests: the password entry's home when it has one,
// else the fallback.
QString lookUpHomePath(const char* passwordHome, const QString& fallback);
} // namespace detail

} // namespace qm
