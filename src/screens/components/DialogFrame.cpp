#include "screens/components/DialogFrame.h"

#include <QWidget>

namespace qm {

void frameAsDialog(QWidget& dialog) {
    dialog.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint);
}

} // namespace qm
