/*
 * Tests the sheet that shows what a scan sends to the plan server before the first plan: its
 * static texts, the texts tied to the platform profile, and the whole flow against a loopback
 * PlanServer. WhatsSentFlow stores a report, starts the model and taps write plan, so the model
 * itself asks for this sheet before it is built and shown. The summary of replaced names arrives
 * later, so flow tests wait for it with summaryArrives before acting. POST requests are counted
 * from the server's log to check that the plan is sent exactly once.
 */
#include "screens/plan/WhatsSentSheet.h"

#include "FixtureModel.h"
#include "PlanServer.h"
#include "screens/components/ElidedLabel.h"
#include "screens/components/Switch.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

using namespace qm;
using namespace qm::test;

namespace {

// Runs the event loop until `done`; the deadline only keeps a broken flow
// from hanging.
bool waitFor(const std::function<bool()>& done) {
    // 20000 ms is a ceiling; a flow that works returns as soon as done is true.
    return QTest::qWaitFor(done, 20000);
}

// Collects every child label's text, so a test can check that a sentence appears anywhere on the
// sheet.
QStringList labelTexts(const QWidget& widget) {
    QStringList texts;
    for (const QLabel* label : widget.findChildren<QLabel*>())
        texts << label->text();
    return texts;
}

// Fills the four counts that replacedSummary reads; examples stay empty.
Redaction redactionWith(bool account, int others, int devices, int files) {
    Redaction redaction;
    redaction.accountReplaced = account;
    redaction.otherAccounts = others;
    redaction.devices = devices;
    redaction.files = files;
    return redaction;
}

TEST(WhatsSentTexts, ReplacedSummaryCountsEachKindOfName) {
    struct Row {
        const char* name;
        Redaction redaction;
        QString expected;
    };
    // Zero counts drop out of the list, a count of 1 takes the singular, and large counts print
    // without digit separators.
    const Row rows[] = {
        {"nothing", redactionWith(false, 0, 0, 0), "Nothing personal was found to replace."},
        {"account only", redactionWith(true, 0, 0, 0), "Replaced in this scan: your account name."},
        {"ones", redactionWith(true, 1, 1, 1),
         // The one list style of every text: no comma before the last "and".
         "Replaced in this scan: your account name, 1 other account, 1 device name and 1 file "
         "name."},
        {"twos", redactionWith(false, 2, 0, 2),
         "Replaced in this scan: 2 other accounts and 2 file names."},
        {"no grouping in large counts", redactionWith(false, 0, 0, 12345),
         "Replaced in this scan: 12345 file names."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(WhatsSentSheet::replacedSummary(row.redaction), row.expected);
    }
}

TEST(WhatsSentTexts, TheMachineIsNamedByTheProfile) {
    struct Row {
        const Platform& platform;
        QString title;
        QString column;
        QString footer;
        // Linux scans have no simulators or phone backups, and keyrings.
        QString summaries;
        QString never;
    };
    const Row rows[] = {
        {Platform::forLinux(), "Here's exactly what leaves your computer", "On your computer",
         "Quillmoor's server deletes your scan once the plan is written, and the plan once this "
         "computer has it. Your plan and its history stay on this computer.",
         "Summaries from Docker and other developer tools",
         "Your account name, passwords or keyrings"},
        {Platform::forMacOS(), "Here's exactly what leaves your Mac", "On your Mac",
         "Quillmoor's server deletes your scan once the plan is written, and the plan once this "
         "Mac has it. Your plan and its history stay on this Mac.",
         "Summaries from Docker, simulators and iPhone backups, with device names replaced",
         "Your account name, passwords or keychains"},
    };
    // Each profile gets its own fixture and sheet, so the two rows share nothing.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.title.toStdString());
        FixtureModel fixture(row.platform);
        WhatsSentSheet sheet(fixture.model());
        const QStringList texts = labelTexts(sheet);
        EXPECT_TRUE(texts.contains(row.title));
        EXPECT_TRUE(texts.contains(row.footer));
        EXPECT_TRUE(texts.contains(row.column));
        EXPECT_TRUE(texts.contains(row.summaries));
        EXPECT_TRUE(texts.contains(row.never));
        // On Linux no label may mention phone backups or keychains at all, not just the checked
        // ones.
        if (row.platform.kind == Platform::Kind::Linux) {
            for (const QString& text : texts) {
                EXPECT_FALSE(text.contains(QStringLiteral("iPhone")) ||
                             text.contains(QStringLiteral("keychain")))
                    << text.toStdString();
            }
        }
        // The heading, first entry and width are the same under both profiles.
        EXPECT_EQ(sheet.headingText(), "Before your first plan");
        EXPECT_EQ(sheet.firstEntryText(), "Folder and app names, with placeholders for your "
                                          "account and personal file names");
        EXPECT_EQ(sheet.width(), WhatsSentSheet::kWidth);
    }
}

// The model with a stored report, a loopback plan server, and the sheet
// opened the way the model asks for it.
class WhatsSentFlow : public testing::Test {
protected:
    // The server listens before its URL goes into the environment, and the welcome and last scan
    // are recorded before the model starts. writePlanTapped must then leave showingWhatsSent set,
    // or the test stops before building the sheet.
    void SetUp() override {
        ASSERT_TRUE(server.listen());
        fixture.environment().planServer = server.baseURL();
        fixture.markWelcomeDone();
        fixture.storeLastScan(QStringLiteral("report-typical.json"));
        model = &fixture.started();
        model->writePlanTapped();
        ASSERT_TRUE(model->tessary().showingWhatsSent());
        sheet = std::make_unique<WhatsSentSheet>(*model);
        sheet->show();
    }

    // Calls refreshNow each round so the sheet's state is current when checked; the summary has
    // arrived once a redaction is stored and the sheet no longer waits.
    bool summaryArrives() {
        return waitFor([this] {
            sheet->refreshNow();
            return model->tessary().redaction().has_value() && !sheet->isWaitingForSummary();
        });
    }

    // Each POST adds true, that is 1, to the count.
    int posts() const {
        int count = 0;
        for (const PlanServer::Request& request : server.requests())
            count += request.method == "POST";
        return count;
    }

    PlanServer server;
    FixtureModel fixture;
    AppModel* model = nullptr;
    std::unique_ptr<WhatsSentSheet> sheet;
};

TEST_F(WhatsSentFlow, WaitsForTheSummaryThenReturnSendsItOnce) {
    // Before the summary: spinner, both buttons off, Return does nothing.
    EXPECT_TRUE(sheet->isWaitingForSummary());
    EXPECT_FALSE(sheet->sendButton()->isEnabled());
    EXPECT_FALSE(sheet->showEverythingButton()->isEnabled());
    EXPECT_TRUE(sheet->summaryText().isEmpty());
    // Return before the summary starts no writing and leaves the sheet open.
    QTest::keyClick(sheet.get(), Qt::Key_Return);
    EXPECT_FALSE(model->tessary().writing());
    EXPECT_TRUE(sheet->isVisible());

    ASSERT_TRUE(summaryArrives());
    EXPECT_TRUE(sheet->sendButton()->isEnabled());
    EXPECT_TRUE(sheet->showEverythingButton()->isEnabled());
    const Redaction redaction = *model->tessary().redaction();
    const auto shown = sheet->shownExamples();
    // At most three examples show, in the redaction's order, as original and sent pairs.
    EXPECT_EQ(shown.size(), std::min<qsizetype>(3, redaction.examples.size()));
    for (int i = 0; i < shown.size(); ++i) {
        EXPECT_EQ(shown[i].first, redaction.examples[i].original);
        EXPECT_EQ(shown[i].second, redaction.examples[i].sent);
    }
    EXPECT_EQ(sheet->summaryText(), WhatsSentSheet::replacedSummary(redaction));

    QTest::keyClick(sheet.get(), Qt::Key_Return);
    // The model closes this sheet and shows the writing one.
    EXPECT_TRUE(model->tessary().writing().has_value());
    EXPECT_FALSE(model->tessary().showingWhatsSent());
    EXPECT_TRUE(model->tessary().showingWriting());
    ASSERT_TRUE(waitFor([this] { return posts() == 1; }));
    // A second Return after sending adds no POST; once the plan task ends the count is still 1.
    QTest::keyClick(sheet.get(), Qt::Key_Return);
    ASSERT_TRUE(waitFor([this] { return !model->tessary().planTask.has_value(); }));
    EXPECT_EQ(posts(), 1);
}

TEST_F(WhatsSentFlow, EscapeClosesAndSendsNothing) {
    ASSERT_TRUE(summaryArrives());
    // Escape rejects the dialog; the redaction already made is kept, but the server gets no
    // request.
    QTest::keyClick(sheet.get(), Qt::Key_Escape);
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(sheet->result(), QDialog::Rejected);
    QApplication::processEvents();
    EXPECT_FALSE(model->tessary().writing());
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_TRUE(model->tessary().redaction().has_value());
}

TEST_F(WhatsSentFlow, TheFileNameSwitchChangesTheFirstEntryAtOnceAndStoresIt) {
    ASSERT_TRUE(summaryArrives());
    const QString settings = fixture.dataFolder() + QStringLiteral("/tessary.json");
    ASSERT_TRUE(sheet->replaceNamesSwitch()->isChecked());
    ASSERT_GT(model->tessary().redaction()->files, 0);
    // Turning file-name replacement off changes the first entry at once, saves replaceFileNames as
    // false in tessary.json, and asks for a new summary whose file count is 0.
    QTest::mouseClick(sheet->replaceNamesSwitch(), Qt::LeftButton);
    sheet->refreshNow();
    EXPECT_EQ(sheet->firstEntryText(), "Folder and app names, with placeholders for your account");
    EXPECT_FALSE(model->tessary().saved().replaceFileNames);
    EXPECT_TRUE(QFile::exists(settings));
    // A new summary is on its way: until it is back the spinner shows and
    // Send is off. A small one can be back at once, built without the files.
    if (sheet->isWaitingForSummary()) {
        EXPECT_FALSE(sheet->sendButton()->isEnabled());
    }
    ASSERT_TRUE(summaryArrives());
    EXPECT_EQ(model->tessary().redaction()->files, 0);
    EXPECT_TRUE(sheet->sendButton()->isEnabled());

    // The ask-each switch saves askBeforeEach, and the switch shows it after a refresh.
    QTest::mouseClick(sheet->askEachSwitch(), Qt::LeftButton);
    EXPECT_TRUE(model->tessary().saved().askBeforeEach);
    sheet->refreshNow();
    EXPECT_TRUE(sheet->askEachSwitch()->isChecked());
}

TEST_F(WhatsSentFlow, ShowEverythingOpensAPrivateFile) {
    ASSERT_TRUE(summaryArrives());
    // Earlier desktop calls are cleared so the single click's call can be counted.
    fixture.desktop().calls.clear();
    QTest::mouseClick(sheet->showEverythingButton(), Qt::LeftButton);
    ASSERT_EQ(fixture.desktop().calls.size(), 1);
    const QString call = fixture.desktop().calls.first();
    ASSERT_TRUE(call.startsWith("open file "));
    const QFileInfo file(call.mid(QStringLiteral("open file ").size()));
    ASSERT_TRUE(file.exists());
    EXPECT_EQ(file.fileName(), "What Quillmoor sends.json");
    // Under the mask the file has owner read and write and its folder owner read, write and
    // execute.
    EXPECT_EQ(file.permissions() & 0x7077, QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_EQ(QFileInfo(file.absolutePath()).permissions() & 0x7077,
              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The file is written inside the fixture's root, and the sheet stays open afterwards.
    EXPECT_TRUE(file.absoluteFilePath().startsWith(fixture.home().root()));
    EXPECT_TRUE(sheet->isVisible());
}

TEST(WhatsSentSheetInput, LongOrOddExamplesStayTwoLinesInAFixedWidth) {
    FixtureModel fixture;
    AppModel& model = fixture.model();
    Redaction redaction;
    // Four examples with very long, multi-line, repeated and markup texts. Only three show, each
    // as two cells, so six ElidedLabels are visible and each keeps to two lines.
    redaction.examples = {
        {"a", QString(10000, QLatin1Char('x')), QString(10000, QLatin1Char('y'))},
        {"b", "line one\nline two\nline three\nline four", "<b>bold</b> & more"},
        {"c", QStringLiteral("\u05E9\u05DC\u05D5\u05DD ").repeated(400), "~/<HOME>"},
        {"d", "fourth", "never shown"},
    };
    model.tessary().setRedaction(redaction);
    WhatsSentSheet sheet(model);
    sheet.show();
    sheet.refreshNow();
    QApplication::processEvents();
    EXPECT_EQ(sheet.width(), WhatsSentSheet::kWidth);
    EXPECT_EQ(sheet.shownExamples().size(), 3);
    const QList<ElidedLabel*> cells = sheet.findChildren<ElidedLabel*>();
    int shown = 0;
    for (const ElidedLabel* cell : cells) {
        if (!cell->isVisible())
            continue;
        ++shown;
        EXPECT_LE(cell->shownLines(cell->width()).size(), 2) << cell->text().left(20).toStdString();
    }
    EXPECT_EQ(shown, 6);
    // Outside text is never read as markup.
    EXPECT_EQ(sheet.shownExamples()[1].second, "<b>bold</b> & more");
}

} // namespace
