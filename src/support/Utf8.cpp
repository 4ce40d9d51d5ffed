/*
 * Decodes UTF-8 with a fresh decoder per call, keeping an initial byte-order mark as text.
 */
#include "support/Utf8.h"

#include <QStringDecoder>

namespace qm {

QString decodeUtf8(QByteArrayView bytes) {
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    return decoder.decode(bytes);
}

} // namespace qm
