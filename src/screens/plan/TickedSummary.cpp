/*
 * Sorts a list of ticked plan actions into groups and turns them into the texts of the ticked
 * review: the title, section headers, question, answers, acknowledgement and button titles. make
 * classifies each action once into the trash, forGood, personal, admin and docker lists and sets
 * includesOwnDecisions; the const methods only read those lists and the app names. Byte totals add
 * sizes with saturatingAdd, and titles and app names pass through inSentence before they go into a
 * sentence. Some strings are translated in the "TickedView" context; the rest are fixed.
 */
#include "screens/plan/TickedSummary.h"

#include "support/ByteCount.h"
#include "support/CountedText.h"
#include "support/Saturating.h"
#include "support/TextList.h"

#include <QCoreApplication>

namespace qm {

namespace {

// A local tr, so these strings are looked up in the "TickedView" context.
QString tr(const char* text) {
    return QCoreApplication::translate("TickedView", text);
}

// A title stands inside a sentence: a line break in it would split the
// sentence, so it reads as a blank.
QString inSentence(QString title) {
    // Carriage return, line feed, and the Unicode line and paragraph separators each become a
    // space. For example, "Old\nbackups" reads "Old backups".
    for (const QChar breakChar : {QChar(u'\r'), QChar(u'\n'), QChar(0x2028), QChar(0x2029)})
        title.replace(breakChar, u' ');
    return title;
}

// A negative limit keeps every title; a limit of 3 keeps the first three, in list order.
QStringList titlesOf(const QList<AIAction>& actions, qsizetype limit = -1) {
    QStringList titles;
    for (const AIAction& action : actions) {
        if (limit >= 0 && titles.size() >= limit)
            break;
        titles << inSentence(action.title);
    }
    return titles;
}

bool isTrashed(const AIAction& action) {
    // Both Trash and UninstallApp end in the Trash, so both count toward the trash list and its
    // header.
    const auto kind = action.operation.kind();
    return kind == AIAction::Operation::Kind::Trash ||
           kind == AIAction::Operation::Kind::UninstallApp;
}

QString itemsWord(qsizetype count) {
    return count == 1 ? QStringLiteral("item") : QStringLiteral("items");
}

} // namespace

TickedSummary TickedSummary::make(const QList<AIAction>& ticked, const QStringList& apps,
                                  const QString& home, const Platform& platform) {
    TickedSummary summary;
    summary.ticked = ticked;
    summary.apps = apps;
    for (const AIAction& action : ticked) {
        // Only actions not sent to the Trash land in personal, the list whose titles
        // understandText says can't be put back.
        const bool ownCall = action.group == PlanGroup::Medium || action.group == PlanGroup::High;
        if (isTrashed(action)) {
            summary.trash << action;
        } else {
            summary.forGood << action;
            if (ownCall)
                summary.personal << action;
        }
        // This takes any action outside Safe and Low, whether trashed or not, so it can be set
        // even when personal stays empty.
        if (action.group != PlanGroup::Safe && action.group != PlanGroup::Low)
            summary.includesOwnDecisions = true;
        // Without administrator operations (Linux) nothing asks for the
        // password: such an item can only fail, so no password is promised.
        if (const auto item = action.cleanupItem(home, platform);
            item && item->needsAdmin && platform.hasAdminOperations)
            summary.admin << action;
        // Only Command operations with an id starting "docker." count; they make the Docker answer
        // appear.
        if (const auto* command = action.operation.as<AIAction::Operation::Command>();
            command && command->id.startsWith(u"docker."))
            summary.docker << action;
    }
    return summary;
}

std::int64_t TickedSummary::bytesOf(const QList<AIAction>& actions) {
    std::int64_t total = 0;
    for (const AIAction& action : actions)
        total = saturatingAdd(total, action.bytes.value_or(0));
    return total;
}

QString TickedSummary::title() const {
    // For example, one action gives "Ticked: 1 item from your plan".
    return QStringLiteral("Ticked: ") + QString::number(ticked.size()) + u' ' +
           itemsWord(ticked.size()) + QStringLiteral(" from your plan");
}

QString TickedSummary::forGoodHeader() const {
    return tr("Removed for good \u00B7 comes back by itself or downloads again") +
           QStringLiteral(" \u00B7 ") + formatByteCount(bytesOf(forGood));
}

QString TickedSummary::trashHeader() const {
    return tr("To the Trash \u00B7 frees when you empty the Trash") + QStringLiteral(" \u00B7 ") +
           formatByteCount(bytesOf(trash));
}

QString TickedSummary::appsLine() const {
    QStringList names;
    for (const QString& app : apps)
        names << inSentence(app);
    return names.join(QStringLiteral(", "));
}

QString TickedSummary::question() const {
    return QStringLiteral("Clean ") + formatByteCount(bytesOf(ticked)) + u'?';
}

QString TickedSummary::countLine() const {
    return countedText(ticked.size(), u"item", u"items") +
           (includesOwnDecisions
                ? QStringLiteral(" from your plan, including some you decided on yourself.")
                : QStringLiteral(" from your plan. Nothing personal."));
}

QList<TickedSummary::Answer> TickedSummary::answers() const {
    QList<Answer> answers;
    // The app count picks "app is" or "apps are"; the names are flattened first.
    if (!apps.isEmpty()) {
        QStringList names;
        for (const QString& app : apps)
            names << inSentence(app);
        answers << Answer{
            tr("Quit"),
            QString::number(apps.size()) +
                (apps.size() == 1 ? QStringLiteral(" app is") : QStringLiteral(" apps are")) +
                QStringLiteral(" asked to quit: ") + listText(names) +
                QStringLiteral(". Each one can ask you to save first; Quillmoor "
                               "never force-quits.")};
    }
    if (!admin.isEmpty())
        answers << Answer{tr("Password"), QStringLiteral("Your administrator password, once: ") +
                                              listText(titlesOf(admin)) + u'.'};
    if (!trash.isEmpty())
        answers << Answer{tr("Trash"),
                          formatByteCount(bytesOf(trash)) +
                              QStringLiteral(" goes to the Trash. It frees when you empty the "
                                             "Trash, and you can put it back until then.")};
    if (!forGood.isEmpty()) {
        QString answer = formatByteCount(bytesOf(forGood)) +
                         QStringLiteral(" is removed for good: ") + listText(titlesOf(forGood, 3));
        // The list shows at most three titles and the rest are counted. Five actions give three
        // titles "and 2 more"; exactly three give no suffix.
        if (forGood.size() >= 4)
            answer += QStringLiteral(" and ") + QString::number(forGood.size() - 3) +
                      QStringLiteral(" more");
        answers << Answer{tr("For good"), answer + u'.'};
    }
    if (!docker.isEmpty())
        answers << Answer{tr("Docker"),
                          tr("Docker must be running. Its own cleanup runs, never a file delete, "
                             "and its disk image shrinks a few minutes later.")};
    // Always added last, so the answer list is never empty.
    answers << Answer{tr("Checks"),
                      tr("Every item is checked again right before it runs. Anything that moved "
                         "or changed since the scan is skipped and listed afterwards.")};
    return answers;
}

QString TickedSummary::understandText() const {
    return QStringLiteral("I understand that ") + listText(titlesOf(personal)) +
           QStringLiteral(" can't be put back.");
}

QString TickedSummary::cleanTitle() const {
    // With apps to quit, the title names the quitting instead of the bytes. For example, two apps
    // give "Quit 2 apps and clean".
    if (apps.isEmpty())
        return QStringLiteral("Clean ") + formatByteCount(bytesOf(ticked));
    return QStringLiteral("Quit ") + QString::number(apps.size()) +
           (apps.size() == 1 ? QStringLiteral(" app") : QStringLiteral(" apps")) +
           QStringLiteral(" and clean");
}

PlanGroup TickedSummary::backGroup() const {
    // The first ticked action's group, or Safe when nothing is ticked.
    return ticked.isEmpty() ? PlanGroup(PlanGroup::Safe) : ticked.first().group;
}

QString TickedSummary::cleaningText(int done, int total) {
    // For example, cleaningText(3, 10) gives "Cleaning 3 of 10…".
    return QStringLiteral("Cleaning ") + QString::number(done) + QStringLiteral(" of ") +
           QString::number(total) + QStringLiteral("\u2026");
}

// The names are flattened like titles, then listed in the given order.
QString TickedSummary::waitingText(const QStringList& quitting) {
    QStringList names;
    for (const QString& name : quitting)
        names << inSentence(name);
    return QStringLiteral("Waiting for ") + listText(names) + QStringLiteral(" to quit\u2026");
}

} // namespace qm
