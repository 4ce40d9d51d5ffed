/*
 * Builds the gallery rows for shared pieces of the screens. The rows are a page of sample
 * components, a grid of every focus sample with its focus mark, the file-manager menu on its own,
 * and the empty-Trash alert with and without measured contents. componentRows pairs each row's
 * name and description with a window size, or an empty QSize, and a builder that takes the
 * GalleryContext. Objects that must outlive a builder call are handed to context.keep, whose
 * returned pointer the widgets then use. Examples are the RecordingDesktop behind the file-manager
 * buttons and the menu's host widget.
 */
#include "FocusSamples.h"
#include "Gallery.h"
#include "screens/components/FocusRing.h"
#include "screens/components/Meter.h"
#include "screens/components/MixBar.h"
#include "screens/components/QA.h"
#include "screens/components/RiskGlyph.h"
#include "screens/components/StorageBar.h"
#include "screens/components/Theme.h"
#include "screens/controls/EmptyTrashAlert.h"
#include "screens/controls/ShowInFinderButton.h"
#include "screens/panes/PaneHeader.h"
#include "screens/panes/SectionTitle.h"
#include "testkit/standins/RecordingDesktop.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

namespace qm::test {

namespace {

// Decimal gigabytes, so 40 * GB is 40'000'000'000 bytes, which needs the 64-bit type.
constexpr std::int64_t GB = 1'000'000'000;

// Passed as a function, not a string, to every ShowInFinderButton here; the reveal-menu row's
// description says the menu's labels are made from this home folder.
QString galleryHome() {
    return QStringLiteral("/home/ana");
}

// Four paths in four different folders, one of them the home folder itself and one a single file,
// so the buttons given this list face paths spread over several folders rather than one.
const QStringList kSeveralFolders = {
    QStringLiteral("/home/ana/.cache/thumbnails"), QStringLiteral("/home/ana/Downloads/old.iso"),
    QStringLiteral("/home/ana"), QStringLiteral("/opt/tools/cache")};

// Each widget made here ends up owned by page through the layouts, so the caller owns everything
// by owning the returned page.
QWidget* components(GalleryContext& context) {
    auto* page = new QWidget;
    page->setAutoFillBackground(true);
    auto* column = new QVBoxLayout(page);
    // No left or top margin so the headers sit flush; the content under them is indented
    // separately by body.
    column->setContentsMargins(0, 0, 24, 24);
    column->setSpacing(14);

    auto* header = new PaneHeader(RiskGroup::Personal, QStringLiteral("Likely personal"),
                                  QStringLiteral("Files that look like your own work: photos, "
                                                 "documents and projects. Look at each before "
                                                 "you clean it, because it can't be put back "
                                                 "once it is deleted for good."));
    header->setTrailing(new QPushButton(QStringLiteral("Select all")));
    column->addWidget(header);
    // A header with std::nullopt for its group, shown beside the grouped one above.
    column->addWidget(
        new PaneHeader(std::nullopt, QStringLiteral("History"), QStringLiteral("3 cleanups")));

    auto* body = new QVBoxLayout;
    // Indents every section 20 px from the headers' left edge.
    body->setContentsMargins(20, 0, 0, 0);
    body->setSpacing(12);
    column->addLayout(body);

    body->addWidget(new SectionTitle(QStringLiteral("Risk badges")));
    auto* glyphs = new QHBoxLayout;
    // For each of the three sides every RiskGroup case gets a badge, followed by a 16 px gap
    // before the next side; the stretch after the loop keeps the whole row left-aligned.
    for (qreal side : {16.0, 26.0, 40.0}) {
        for (RiskGroup group : RiskGroup::allCases())
            glyphs->addWidget(new RiskGlyph(group, side));
        glyphs->addSpacing(16);
    }
    glyphs->addStretch(1);
    body->addLayout(glyphs);

    body->addWidget(new SectionTitle(QStringLiteral("Byte bars")));
    // Three mixes: a typical one of three parts, one where 3 bytes sit beside 40 GB (a share of
    // about 7.5e-11), and a single part of zero bytes.
    const QList<QList<MixPart>> mixes = {
        {{RiskGroup::UsuallySafe, 2'100'000'000},
         {RiskGroup::Redownload, 840'000'000},
         {RiskGroup::Personal, 12'000'000}},
        {{RiskGroup::Personal, 40 * GB}, {RiskGroup::UsuallySafe, 3}},
        {{RiskGroup::YourData, 0}},
    };
    for (const QList<MixPart>& parts : mixes) {
        auto* bar = new MixBar;
        bar->setFixedHeight(8);
        bar->setParts(parts);
        auto* line = new QHBoxLayout;
        line->addWidget(bar, 1);
        // Shows what the bar set as its accessible name after setParts, and falls back to the
        // literal "(empty track)" when that name is empty, so every bar has a line of text beside
        // it.
        auto* name = new QLabel(bar->accessibleName().isEmpty() ? QStringLiteral("(empty track)")
                                                                : bar->accessibleName());
        // Plain text, so the name is never read as rich text whatever characters it holds.
        name->setTextFormat(Qt::PlainText);
        Theme::style(name, Theme::TextStyle::Callout, Theme::secondaryText());
        line->addWidget(name, 1);
        body->addLayout(line);
    }

    body->addWidget(new SectionTitle(QStringLiteral("Disk bar")));
    auto* disk = new StorageBar;
    // Five named parts with RGB colours against a 494 GB total; the parts add up to 31.2 + 118 +
    // 24 + 41 + 12 = 226.2 GB, leaving 267.8 GB of the total in no part.
    disk->setContents({{QStringLiteral("Applications"), 31'200'000'000, {87, 116, 222}},
                       {QStringLiteral("Your files"), 118 * GB, {72, 170, 110}},
                       {QStringLiteral("App data"), 24 * GB, {230, 160, 60}},
                       {QStringLiteral("System Data"), 41 * GB, {150, 150, 160}},
                       {QStringLiteral("Linux"), 12 * GB, {110, 110, 120}}},
                      494 * GB);
    body->addWidget(disk);

    body->addWidget(new SectionTitle(QStringLiteral("Meters")));
    auto* meters = new QHBoxLayout;
    // Includes values above 1, below 0 and NaN. The colour is amber only when fraction > 0.8, so
    // 0.85 and 1.7 are amber, while 0.3, -0.2 and NaN are green, because any comparison with NaN
    // is false.
    for (double fraction : {0.3, 0.85, 1.7, -0.2, std::nan("")})
        meters->addWidget(new Meter(fraction, fraction > 0.8 ? Theme::amber() : Theme::green()));
    meters->addStretch(1);
    body->addLayout(meters);

    body->addWidget(new SectionTitle(QStringLiteral("Question and answer")));
    body->addWidget(new QA(QStringLiteral("What is it?"),
                           QStringLiteral("Thumbnails the file manager made of your pictures. "
                                          "They are made again when a folder is opened.")));

    body->addWidget(new SectionTitle(QStringLiteral("Buttons")));
    auto* buttons = new QHBoxLayout;
    // Kept in the context because the buttons hold a reference to it and must not outlive it.
    auto* desktop = context.keep(std::make_unique<RecordingDesktop>());
    // Two files in the same folder: the one-folder case.
    buttons->addWidget(new ShowInFinderButton(
        Platform::forLinux(), *desktop, galleryHome,
        {QStringLiteral("/home/ana/a.iso"), QStringLiteral("/home/ana/b.iso")}));
    buttons->addWidget(
        new ShowInFinderButton(Platform::forLinux(), *desktop, galleryHome, kSeveralFolders));
    // The same folders as the button before it, under the macOS platform, so the two differ only
    // in platform wording.
    buttons->addWidget(
        new ShowInFinderButton(Platform::forMacOS(), *desktop, galleryHome, kSeveralFolders));
    buttons->addStretch(1);
    body->addLayout(buttons);
    // Pushes all sections to the top of the page.
    column->addStretch(1);
    return page;
}

// Every kind of control with its focus mark, as Tab shows it.
QWidget* focusMarks(GalleryContext&) {
    auto* page = new QWidget;
    page->setAutoFillBackground(true);
    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(16, 16, 16, 16);
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(4);
    // Each sample gives a name for column 0 and a make function whose control goes into column 1
    // of the same grid row.
    const QList<FocusSample> samples = focusSamples();
    for (int i = 0; i < samples.size(); ++i) {
        auto* name = new QLabel(samples[i].name, page);
        name->setTextFormat(Qt::PlainText);
        Theme::style(name, Theme::TextStyle::Callout, Theme::secondaryText());
        grid->addWidget(name, i, 0);
        auto* cell = new QWidget(page);
        auto* line = new QHBoxLayout(cell);
        line->setContentsMargins(8, 6, 8, 6);
        // make() runs once per sample, so each row gets its own fresh control.
        QWidget* control = samples[i].make();
        line->addWidget(control);
        // The stretch keeps the control at its own width instead of filling the cell.
        line->addStretch(1);
        grid->addWidget(cell, i, 1);
        // The returned pointer is not kept; the ring is created after the control is already in
        // its layout.
        new FocusRing(control);
    }
    // Only the control column takes spare width, so the name column stays as narrow as its longest
    // label.
    grid->setColumnStretch(1, 1);
    return page;
}

QWidget* revealMenu(GalleryContext& context) {
    auto* desktop = context.keep(std::make_unique<RecordingDesktop>());
    // The button is parented to this kept host, so the button and the menu it owns stay alive for
    // the row.
    auto* host = context.keep(std::make_unique<QWidget>());
    auto* button =
        new ShowInFinderButton(Platform::forLinux(), *desktop, galleryHome, kSeveralFolders, host);
    // The menu alone, as it drops down.
    QMenu* menu = button->menu();
    // Emits aboutToShow by hand, as Qt does just before a menu opens, so whatever is connected to
    // it runs before the menu is returned.
    emit menu->aboutToShow();
    // Detaching the menu and making it a popup window lets the gallery show it alone; it no longer
    // goes away with the button.
    menu->setParent(nullptr, Qt::Popup);
    return menu;
}

// std::nullopt means the Trash has not been measured yet; the two alert rows below use both cases.
QWidget* emptyTrashAlert(const std::optional<TrashService::Contents>& contents) {
    auto* alert = new EmptyTrashAlert;
    alert->setContents(contents);
    return alert;
}

} // namespace

// Rows given an empty QSize set no window size; the alert rows wrap emptyTrashAlert in lambdas
// because the builder must take a GalleryContext.
QList<GalleryRow> componentRows() {
    return {
        {QStringLiteral("components"),
         QStringLiteral("Pane headers with and without a group, risk badges at 16, 26 and 40, "
                        "byte bars (typical, a tiny part, empty), the disk bar, meters (0.3, "
                        "0.85, 1.7, -0.2, not a number), a question and answer, and the "
                        "file-manager buttons (one folder, a menu, the macOS wording)."),
         QSize(1280, 820), components},
        {QStringLiteral("focus-marks"),
         QStringLiteral("The keyboard focus mark on every kind of control: buttons plain, "
                        "filled in each colour, borderless and as links, check boxes, "
                        "switches, a clickable row and the search field."),
         QSize(), focusMarks},
        {QStringLiteral("empty-trash-alert"),
         QStringLiteral("The empty-Trash alert for a measured Trash of 3 items, 1.2 GB."), QSize(),
         [](GalleryContext&) {
             // 3 items and 1'200'000'000 bytes, the 1.2 GB given in the row's description.
             return emptyTrashAlert(TrashService::Contents{3, 1'200'000'000});
         }},
        {QStringLiteral("empty-trash-alert-unmeasured"),
         QStringLiteral("The empty-Trash alert before the Trash was measured."), QSize(),
         [](GalleryContext&) { return emptyTrashAlert(std::nullopt); }},
        {QStringLiteral("reveal-menu"),
         QStringLiteral("The file-manager menu for paths in several folders, labelled from the "
                        "home folder /home/ana."),
         QSize(), revealMenu},
    };
}

} // namespace qm::test
