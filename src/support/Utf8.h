#pragma once

#include <QByteArrayView>
#include <QString>

namespace qm {

// Converts UTF-8 text from outside (reports, walk results, history, the
// ignored list, plan files, server answers) to a QString. Unlike
// QString::fromUtf8, which drops an initial U+FEFF, this keeps it like any
// other character: at the start of a path or a name it is part of the text,
// and dropping it would name another file. Invalid sequences become U+FFFD.
// A byte-order mark before a whole JSON document is the parser's business,
// not this function's.
QString decodeUtf8(QByteArrayView bytes);

} // namespace qm
