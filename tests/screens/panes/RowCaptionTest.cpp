#include "screens/panes/SectionedListDelegate.h"
#include "screens/panes/SectionedListModel.h"

#include <QImage>
#include <QPainter>
#include <QStyleOptionViewItem>
#include <gtest/gtest.h>

using namespace qm;

namespace {

// The item row as painted at ratio 1, 440 by 44, with the given detail.
QImage paintedRow(const QString& detail) {
    SectionedListModel model;
    SectionedListModel::Item item;
    item.id = QStringLiteral("a");
    item.title = QStringLiteral("node_modules in site");
    item.detail = detail;
    item.trailing = QStringLiteral("900 MB");
    model.setSections({{QStringLiteral("Moved to the Trash"), {item}}});
    SectionedListDelegate delegate(QStringLiteral("Unpick"));
    QImage image(440, 44, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QStyleOptionViewItem option;
    option.rect = image.rect();
    option.state = QStyle::State_Enabled;
    delegate.paint(&painter, option, model.index(1));
    painter.end();
    return image;
}

} // namespace

// An underscore sits at the bottom of the caption line; a path like
// ~/code/node_modules must not lose it to the line's clip.
TEST(RowCaption, UnderscoresInTheDetailArePainted) {
    EXPECT_NE(paintedRow(QStringLiteral("__________")), paintedRow(QString()));
}
