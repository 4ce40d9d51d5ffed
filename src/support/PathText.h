#pragma once

#include <QString>
#include <QStringView>

namespace qm {

// Text helpers for absolute paths; none of them reads the disk.

// The path without trailing slashes; "/" stays "/".
QStringView withoutTrailingSlashes(QStringView path);

// The last component; trailing slashes don't count. A path without
// components ("/", "//") has none: the empty view.
QStringView lastComponent(QStringView path);

// The path without its last component and the slashes before it: "/a/b" and
// "/a//b" give "/a", "/a" gives "/"; a text without a slash gives the empty
// view.
QStringView parentFolder(QStringView path);

// A name's extension and the name without it. A leading dot names a hidden
// file and a final dot starts no extension, so ".profile" and "notes." have
// none.
QStringView extensionOf(QStringView name);
QStringView withoutExtension(QStringView name);

// The n-th name tried for `name` when it is taken: "stem n.ext" (n from 2).
QString numberedName(QStringView name, qint64 n);

// A path as an outcome text names it: a long one keeps its first and last
// `keep` characters with an ellipsis between; a shorter one stays whole.
QString shortPathText(QStringView path, qsizetype keep = 200);

} // namespace qm
