#pragma once

#include <QString>

namespace qm::test {

// Whether `path` names an entry, a link that points nowhere included (the
// link itself is looked at, never followed).
bool exists(const QString& path);

// Makes `link` a symbolic link to `target`; fails the test when it can't.
void makeLink(const QString& target, const QString& link);

} // namespace qm::test
