#include "screens/components/FigureText.h"

#include <QRegularExpression>

namespace qm {

QString keepFiguresWhole(const QString& text) {
    // The byte-count formatter's figures: a number or "Zero", then its unit.
    static const QRegularExpression figure(
        QStringLiteral("(?<=\\d|\\bZero) (?=(?:bytes?|[KMGTPE]B)\\b)"));
    QString shown = text;
    shown.replace(figure, QStringLiteral("\u00a0"));
    return shown;
}

} // namespace qm
