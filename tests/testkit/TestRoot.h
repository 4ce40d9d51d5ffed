#pragma once

#include <QString>

namespace qm::test {

// Where a test process makes its own test root. As root: a folder under /srv
// that user nobody can pass, because the build tree may lie under a private
// folder (root's home, a mktemp folder) and cases dropped to nobody must reach
// their fixtures. Otherwise the build tree, or the real home's cache when the
// build tree lies under /tmp or /var, which the path rule refuses as "System".
QString testRootBaseFor(const QString& binaryDir, const QString& realHome, bool asRoot);

// This process's test root: a fresh folder made on first use under
// testRootBaseFor(), mode 0711 on every level made for it, and removed with all
// it holds when the process exits. Each test process has its own, so parallel
// runs never remove each other's. A child started by runDisabledCase() uses its
// parent's root and leaves it alone. Throws when no root can be made.
const QString& testRoot();

// Why user nobody cannot reach files in the test root; empty when it can.
QString testRootRefusal();

// Why user nobody cannot pass every folder from / down to `path` (the path
// itself included when it is a folder); empty when it can.
QString nobodyCannotReach(const QString& path);

// `path` itself when user nobody can reach it; otherwise a copy of the file
// or folder in the test root (made once per process), readable by everyone,
// for a child dropped to nobody when the build or source tree is private.
QString reachableCopy(const QString& path);

// Removes a tree even where the tests left folders without write or search
// permission. Never follows symbolic links.
void removeTree(const QString& path);

} // namespace qm::test
