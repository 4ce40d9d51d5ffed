#include "support/Uuid.h"

#include <QUuid>

namespace qm {

QString newLowercaseUuidText() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

QString newUuidText() {
    return newLowercaseUuidText().toUpper();
}

bool isUuidText(QStringView text) {
    // Checked by shape: QUuid gives the same null value for the nil UUID and
    // for text it can't read.
    if (text.size() != 36)
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != u'-')
                return false;
        } else if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') ||
                     (c >= u'A' && c <= u'F'))) {
            return false;
        }
    }
    return true;
}

} // namespace qm
