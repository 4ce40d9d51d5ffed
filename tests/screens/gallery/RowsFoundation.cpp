/*
 * Builds one gallery row: a sheet with every symbol from Symbols::all drawn at 16, 24 and 48
 * pixels, four symbols to a grid row, and the program's icon at 96 pixels below them.
 */
#include "Gallery.h"
#include "screens/components/Symbols.h"
#include "screens/components/Theme.h"

#include <QGridLayout>
#include <QLabel>

namespace qm::test {

namespace {

// Every symbol at three sizes and in the colours the screens use.
QWidget* symbolSheet(GalleryContext&) {
    auto* sheet = new QWidget;
    sheet->setAutoFillBackground(true);
    auto* grid = new QGridLayout(sheet);
    grid->setContentsMargins(16, 16, 16, 16);
    grid->setHorizontalSpacing(14);
    grid->setVerticalSpacing(6);
    // Colours are reused in turn: symbol i takes colours[i % 6], so the seventh symbol is drawn in
    // primaryText again.
    const QList<QColor> colours = {Theme::primaryText(), Theme::accent(), Theme::green(),
                                   Theme::amber(),       Theme::red(),    Theme::accentPurple()};
    const QList<Symbols::Id> ids = Symbols::all();
    const int columns = 4;
    for (int i = 0; i < ids.size(); ++i) {
        auto* cell = new QWidget(sheet);
        auto* row = new QHBoxLayout(cell);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        for (int px : {16, 24, 48}) {
            auto* image = new QLabel(cell);
            image->setPixmap(Symbols::pixmap(ids[i], colours[i % colours.size()], px));
            row->addWidget(image);
        }
        auto* name = new QLabel(Symbols::name(ids[i]), cell);
        name->setTextFormat(Qt::PlainText);
        row->addWidget(name);
        row->addStretch(1);
        // Symbol i goes to row i / 4 and column i % 4; for example, symbol 9 lands in row 2,
        // column 1.
        grid->addWidget(cell, i / columns, i % columns);
    }
    auto* app = new QLabel(sheet);
    app->setPixmap(Symbols::appIcon(96));
    // Rounds ids.size() / 4 up to get the first free row. With 10 symbols, (10 + 3) / 4 = 3; with
    // 8, (8 + 3) / 4 = 2.
    grid->addWidget(app, int(ids.size() + columns - 1) / columns, 0);
    return sheet;
}

} // namespace

QList<GalleryRow> foundationRows() {
    return {
        {QStringLiteral("symbols"),
         QStringLiteral("Every symbol at 16, 24 and 48 pixels in the screens' colours, and the "
                        "program's icon at 96."),
         QSize(), symbolSheet},
    };
}

} // namespace qm::test
