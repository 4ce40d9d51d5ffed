/*
 * Turns an item's disposal kind into a short translated row label, taking a manual item's text
 * from its disposal as stored, and appends a translated Password suffix whenever the item needs
 * administrator rights.
 */
#include "screens/cleanup/DisposalLabel.h"

#include <QCoreApplication>

namespace qm {

QString disposalLabel(const CleanupItem& item) {
    using Kind = CleanupItem::Disposal::Kind;
    QString label;
    switch (item.disposal.kind()) {
    case Kind::RunTool:
        label = QCoreApplication::translate("CleanupList", "Tool cleanup");
        break;
    case Kind::Manual:
        label = item.disposal.asManual()->label;
        break;
    case Kind::DeleteForGood:
        label = QCoreApplication::translate("CleanupList", "Deletes");
        break;
    case Kind::MoveToTrash:
        label = QCoreApplication::translate("CleanupList", "To Trash");
        break;
    }
    // The suffix follows any kind, giving for example "To Trash · Password".
    if (item.needsAdmin)
        label +=
            QStringLiteral(" \u00b7 ") + QCoreApplication::translate("CleanupList", "Password");
    return label;
}

} // namespace qm
