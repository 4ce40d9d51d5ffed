/*
 * Lays out the welcome screen as one column: stretches above and below hold a block in the middle
 * that has the app icon, a title naming the machine, a short description, the two buttons and a
 * row of three promises. When the platform has the disk access permission, a divider and a note
 * about it sit at the bottom. Scanning starts from the scan button or from Return or Enter; the
 * other button calls finishWelcome on the model.
 */
#include "screens/home/WelcomeView.h"

#include "app/AppModel.h"
#include "screens/components/ElidedLabel.h"
#include "screens/components/SymbolLabel.h"
#include "screens/components/Symbols.h"
#include "screens/components/Theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace qm {

namespace {

// Makes one icon-and-text pair for the promise row; the box has no parent until a layout adds it.
QWidget* promise(Symbols::Id symbol, const QColor& colour, const QString& text) {
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    auto* icon = new SymbolLabel(symbol, colour, 14);
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    Theme::style(label, Theme::TextStyle::Callout);
    row->addWidget(icon);
    row->addWidget(label);
    return box;
}

} // namespace

WelcomeView::WelcomeView(AppModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    const Platform& platform = model_.platform();
    setMinimumSize(900, 600);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Fixed spacing outside both stretches keeps at least 24 pixels above and below the block when
    // the window is short.
    column->addSpacing(24);
    column->addStretch(1);

    auto* block = new QVBoxLayout;
    block->setContentsMargins(40, 0, 40, 0);
    block->setSpacing(0);
    auto* icon = SymbolLabel::appIcon(96);
    icon->setAlignment(Qt::AlignCenter);
    block->addWidget(icon, 0, Qt::AlignHCenter);
    block->addSpacing(16);
    auto* title = new QLabel(QStringLiteral("See what's filling your ") + platform.machineName);
    title->setTextFormat(Qt::PlainText);
    Theme::style(title, Theme::TextStyle::LargeTitle, QFont::Bold);
    block->addWidget(title, 0, Qt::AlignHCenter);
    block->addSpacing(8);
    auto* text = new QLabel(QStringLiteral(
        "Quillmoor measures your disk and sorts what it finds by risk: what's safe to clean, "
        "and what could be yours. Usually under a minute."));
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignHCenter);
    // The fixed width also resizes the label to 560, so the height measured just below is for the
    // wrapped text at that width.
    text->setFixedWidth(560);
    Theme::style(text, Theme::TextStyle::Title3, Theme::secondaryText());
    // A centred item gets its size hint's height, which is for one line.
    text->setMinimumHeight(text->heightForWidth(text->width()));
    block->addWidget(text, 0, Qt::AlignHCenter);
    block->addSpacing(28);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    scan_ = new QPushButton(QStringLiteral("Scan my ") + platform.machineName);
    Theme::makeProminent(scan_);
    Theme::makeLarge(scan_);
    scan_->setMinimumWidth(150);
    scan_->setDefault(true);
    lookAround_ = new QPushButton(QStringLiteral("Look around first"));
    Theme::makeLarge(lookAround_);
    // Stretches on both sides centre the buttons; the promises row does the same.
    buttons->addStretch(1);
    buttons->addWidget(scan_);
    buttons->addWidget(lookAround_);
    buttons->addStretch(1);
    block->addLayout(buttons);
    block->addSpacing(32);

    auto* promises = new QHBoxLayout;
    promises->setSpacing(26);
    promises->addStretch(1);
    promises->addWidget(promise(Symbols::Id::Check, Theme::green(),
                                QStringLiteral("Reads names, sizes and dates")));
    promises->addWidget(promise(Symbols::Id::Lock, Theme::secondaryText(),
                                QStringLiteral("Never opens your files")));
    promises->addWidget(promise(Symbols::Id::CheckShield, Theme::secondaryText(),
                                QStringLiteral("Nothing changes until you press Clean")));
    promises->addStretch(1);
    block->addLayout(promises);
    column->addLayout(block);
    column->addStretch(1);
    column->addSpacing(24);

    // The note on the permission only where the system has one.
    if (platform.hasFullDiskAccessPermission) {
        column->addWidget(Theme::divider(Qt::Horizontal));
        auto* note = new ElidedLabel(QStringLiteral(
            "Mail, Messages and iPhone backups need Full Disk Access. You can add them after the "
            "first scan."));
        note->setMaxLines(2);
        note->setFont(Theme::font(Theme::TextStyle::Callout));
        note->setTextColour(Theme::secondaryText());
        auto* bar = new QHBoxLayout;
        bar->setContentsMargins(24, 14, 24, 14);
        bar->addWidget(note, 1);
        column->addLayout(bar);
    }

    connect(scan_, &QPushButton::clicked, this, [this] { model_.scanNow(); });
    connect(lookAround_, &QPushButton::clicked, this, [this] { model_.finishWelcome(); });
    // Return and Enter start the scan wherever the focus is in the view.
    for (int key : {Qt::Key_Return, Qt::Key_Enter}) {
        // There is one shortcut per key, since a key sequence holds keys pressed in turn, not
        // alternatives.
        auto* shortcut = new QShortcut(QKeySequence(key), this);
        // This context limits each shortcut to focus inside this view, so it does not fire while
        // another screen has the focus.
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, [this] { model_.scanNow(); });
    }
}

} // namespace qm
