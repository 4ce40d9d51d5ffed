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
    return text.size() == 36 && !QUuid::fromString(text).isNull();
}

} // namespace qm
