/*
 * Builds gallery rows for two sheets, the one showing what is sent and the one showing a plan
 * being written. Every row builds a fresh FixtureModel, runs a setup function on its model's
 * tessary state, and then builds the sheet over that model. The what-is-sent rows set a redaction
 * and, for the later-plan case, saved settings. The writing rows set a writing progress through
 * writingAt, or a plan error. All rows give an empty QSize.
 */
#include "FixtureModel.h"
#include "Gallery.h"
#include "screens/plan/PlanWritingSheet.h"
#include "screens/plan/WhatsSentSheet.h"

namespace qm::test {

namespace {

using Stage = TessaryState::Writing::Stage;

// A summary such as a typical Linux home gives, with the placeholders the
// program sends: the account's name and a large file's name replaced.
Redaction sampleRedaction() {
    // Each example holds a label, the original path and the path as sent. The sent forms use the
    // placeholders shown between ‹ and ›.
    Redaction redaction;
    redaction.examples = {
        {QStringLiteral("Your home folder"), QStringLiteral("/home/ana"),
         QStringLiteral("/home/\u2039you\u203a")},
        {QStringLiteral("A large file"),
         QStringLiteral("/home/ana/Videos/Ana and Leo wedding, full ceremony and party.mkv"),
         QStringLiteral("/home/\u2039you\u203a/Videos/\u2039file 1\u203a.mkv")},
    };
    redaction.accountReplaced = true;
    redaction.devices = 0;
    // Two files, matching the "2 file names replaced" in the first row's description.
    redaction.files = 2;
    return redaction;
}

AppModel& galleryModel(GalleryContext& context) {
    // The context keeps the fixture, so the returned model outlives this call.
    return context.keep(std::make_unique<FixtureModel>())->model();
}

GalleryRow whatsSent(const QString& name, const QString& description,
                     std::function<void(TessaryState&)> setUp) {
    // An empty QSize, unlike the fixed sizes of the other files' rows.
    return {QStringLiteral("whats-sent-") + name, description, QSize(),
            [setUp](GalleryContext& context) -> QWidget* {
                AppModel& model = galleryModel(context);
                // Setup runs before the sheet is built, so the sheet starts from the prepared
                // state.
                setUp(model.tessary());
                return new WhatsSentSheet(model);
            }};
}

GalleryRow writing(const QString& name, const QString& description,
                   std::function<void(TessaryState&)> setUp) {
    return {QStringLiteral("writing-") + name, description, QSize(),
            [setUp](GalleryContext& context) -> QWidget* {
                AppModel& model = galleryModel(context);
                setUp(model.tessary());
                return new PlanWritingSheet(model);
            }};
}

// Writing at `stage`, started 3:07 before the gallery's fixed now.
std::function<void(TessaryState&)> writingAt(Stage stage, int actions, bool retrying = false,
                                             bool again = false, bool offline = false) {
    // Everything is captured by value, so the returned function keeps its own copies after
    // writingAt returns.
    return [=](TessaryState& state) {
        TessaryState::Writing progress;
        progress.stage = stage;
        progress.actions = actions;
        progress.retrying = retrying;
        progress.again = again;
        progress.offline = offline;
        // 187 seconds before the fixed now, which is the 3:07 that the sending row describes.
        progress.started = FixtureModel::fixedNow().addSecs(-187);
        state.setWriting(progress);
    };
}

} // namespace

QList<GalleryRow> planSheetRows() {
    return {
        whatsSent(QStringLiteral("loading"),
                  QStringLiteral("What is sent, before the first plan, while the summary is "
                                 "prepared: spinner, Send and Show everything disabled."),
                  [](TessaryState&) {}),
        whatsSent(QStringLiteral("first"),
                  QStringLiteral("What is sent before the first plan: the home folder and a "
                                 "large file as sent, the account and 2 file names replaced."),
                  [](TessaryState& state) { state.setRedaction(sampleRedaction()); }),
        whatsSent(QStringLiteral("again-names-kept"),
                  QStringLiteral("What is sent before a later plan, asking each time, file "
                                 "names kept: the first entry without file names."),
                  [](TessaryState& state) {
                      // The saved settings change first: something has been sent before, file
                      // names are kept, and the user is asked before each plan.
                      state.changeSaved([](TessaryStore::Saved& saved) {
                          saved.hasSent = true;
                          saved.replaceFileNames = false;
                          saved.askBeforeEach = true;
                      });
                      Redaction redaction = sampleRedaction();
                      // No file names are replaced, so the large-file example's sent form is set
                      // to its original.
                      redaction.files = 0;
                      redaction.examples[1].sent = redaction.examples[1].original;
                      state.setRedaction(redaction);
                  }),
        writing(QStringLiteral("sending"),
                QStringLiteral("The writing sheet sending the summary, 3:07 so far."),
                writingAt(Stage::Sending, 0)),
        writing(QStringLiteral("reading-retrying"),
                QStringLiteral("The writing sheet while the AI service is busy and retried."),
                writingAt(Stage::Reading, 0, true)),
        writing(QStringLiteral("writing-12"),
                QStringLiteral("The writing sheet with 12 suggestions written so far."),
                writingAt(Stage::Writing, 12)),
        writing(QStringLiteral("checking"),
                QStringLiteral("The writing sheet checking the suggestions: three rows done."),
                writingAt(Stage::Checking, 31)),
        writing(QStringLiteral("again-offline"),
                QStringLiteral("The writing sheet with both notes: written again, and "
                               "waiting for the connection."),
                writingAt(Stage::Writing, 4, false, true, true)),
        writing(QStringLiteral("failed"),
                QStringLiteral("The writing sheet after a failure: the error, Close and Try "
                               "again."),
                [](TessaryState& state) {
                    // Only an error is set, with no writing progress.
                    state.setPlanError(QStringLiteral(
                        "Quillmoor couldn't reach its server. Check your internet connection "
                        "and try again."));
                }),
    };
}

} // namespace qm::test
