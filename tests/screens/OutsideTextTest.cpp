// Outside texts (scanner messages, names, paths, reasons) show as written:
// no label or alert reads them as markup or makes a live link of them.
#include "FixtureModel.h"
#include "Gallery.h"
#include "KnownReport.h"
#include "ScriptedScanner.h"
#include "screens/apps/UninstallAlert.h"
#include "screens/cleanup/ItemInspector.h"
#include "screens/window/MainView.h"
#include "screens/window/MainWindow.h"
#include "screens/window/RootView.h"
#include "screens/window/ScanErrorAlert.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QTextDocument>
#include <gtest/gtest.h>
#include <memory>

using namespace qm;
using namespace qm::test;

namespace {

// A link and a bold word, as a scanner message or a file's name may hold.
const QString kMarkup = QStringLiteral(R"(<a href="x">link</a><b>b</b>)");

bool readsAsRichText(const QLabel& label) {
    return label.textFormat() == Qt::RichText ||
           (label.textFormat() == Qt::AutoText && Qt::mightBeRichText(label.text()));
}

// What a label shows: its text as written, or what the markup it reads says.
QString shownText(const QLabel& label) {
    if (!readsAsRichText(label))
        return label.text();
    QTextDocument document;
    document.setHtml(label.text());
    return document.toPlainText();
}

// The labels of `root` and of the windows it opened that carry the markup.
QList<QLabel*> carriers(const QList<QWidget*>& roots) {
    QList<QLabel*> found;
    for (QWidget* root : roots)
        for (QLabel* label : root->findChildren<QLabel*>())
            if (label->text().contains(QStringLiteral("link")) && !found.contains(label))
                found << label;
    return found;
}

// Each carrier shows the markup literally, none has a live link.
void expectLiteral(const QList<QLabel*>& labels) {
    ASSERT_FALSE(labels.isEmpty()) << "nothing carried the text: the case proves nothing";
    for (const QLabel* label : labels) {
        SCOPED_TRACE(label->objectName().toStdString() + " " + label->text().toStdString());
        EXPECT_TRUE(shownText(*label).contains(kMarkup)) << shownText(*label).toStdString();
        EXPECT_FALSE(readsAsRichText(*label) && label->openExternalLinks());
    }
}

bool waitFor(const std::function<bool()>& done) {
    return QTest::qWaitFor(done, 60000);
}

// The scanner's own message reaches the window twice: the alert over the
// last scan, and the scanning screen's failure when the scan was watched.
TEST(OutsideText, TheScannersMessageShowsAsWritten) {
    struct Row {
        const char* name;
        bool overAReport;
    };
    for (const Row& row :
         {Row{"the alert over the last scan", true}, Row{"the scanning screen's failure", false}}) {
        SCOPED_TRACE(row.name);
        FixtureModel fixture;
        if (row.overAReport)
            fixture.storeLastScan(QStringLiteral("report-typical.json"));
        // A scanner that fails with the markup as its message.
        useScannerScript(fixture, QStringLiteral("echo '%1' >&2\nexit 2").arg(kMarkup));
        MainWindow window(fixture.model(), fixture.desktop());
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        AppModel& model = fixture.model();
        model.scanNow();
        ASSERT_TRUE(waitFor([&] { return !model.isScanRunning(); }));
        ASSERT_TRUE(model.scanError().value_or(QString()).contains(kMarkup));
        QApplication::processEvents();
        if (row.overAReport) {
            MainView* main = window.rootView()->mainView();
            ASSERT_NE(main, nullptr);
            QMessageBox* alert = main->scanErrorAlert();
            ASSERT_NE(alert, nullptr);
            expectLiteral(carriers({alert}));
            alert->reject();
        } else {
            EXPECT_EQ(window.rootView()->screen(), RootView::Screen::Scanning);
            expectLiteral(carriers({&window}));
        }
        QApplication::processEvents();
    }
}

// The alerts and panes that show names, paths and reasons from outside.
TEST(OutsideText, NamesAndReasonsShowAsWritten) {
    FixtureModel fixture;
    AppModel& model = fixture.started();
    struct Row {
        const char* name;
        std::function<QWidget*()> make;
    };
    const Row rows[] = {
        {"the scan-failed alert",
         [] {
             auto* alert = new ScanErrorAlert;
             alert->setMessage(QString());
             alert->setMessage(kMarkup + QStringLiteral(" went wrong."));
             return alert;
         }},
        {"the uninstall alert",
         [] {
             return new UninstallAlert(QStringLiteral("Uninstall ") + kMarkup + u'?',
                                       kMarkup + QStringLiteral(" and 2 files go to the Trash."));
         }},
        {"the cleanup item's inspector",
         [&model, &fixture] {
             // The scanner names the app whose data an item is.
             model.applyReport(knownReport(fixture, {{"medium", "open", ".config/outside",
                                                      90'000'000, std::nullopt, kMarkup}}));
             auto* inspector = new ItemInspector(model);
             if (!model.plan().items.isEmpty())
                 inspector->setItem(model.plan().items.first());
             return inspector;
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::unique_ptr<QWidget> widget(row.make());
        widget->show();
        QApplication::processEvents();
        expectLiteral(carriers({widget.get()}));
    }
}

// No label anywhere guesses whether its text is markup: a label of our own
// markup says so, every other is plain text. Guessing is what turned a
// message holding a link into a live one. One case per gallery state.
class NoLabelInTheGalleryState : public testing::TestWithParam<GalleryRow> {};

TEST_P(NoLabelInTheGalleryState, GuessesItsFormat) {
    GalleryContext context;
    const std::unique_ptr<QWidget> widget = showRow(GetParam(), context);
    ASSERT_NE(widget, nullptr);
    QStringList guessing;
    for (const QLabel* label : widget->findChildren<QLabel*>())
        if (!label->text().isEmpty() && label->textFormat() == Qt::AutoText)
            guessing << QLatin1String(label->metaObject()->className()) + u' ' +
                            label->objectName() + QStringLiteral(": ") + label->text();
    EXPECT_TRUE(guessing.isEmpty()) << guessing.join(u'\n').toStdString();
    widget->hide();
}

INSTANTIATE_TEST_SUITE_P(OutsideText, NoLabelInTheGalleryState, testing::ValuesIn(galleryRows()),
                         [](const testing::TestParamInfo<GalleryRow>& info) {
                             return galleryCaseName(info.param.name);
                         });

} // namespace
