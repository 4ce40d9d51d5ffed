/*
 * Hand-builds a scan report in JSON from catalogue entries and app caches under the fixture's
 * home. It then decodes that report with ScanReport::decode, as it would any scanner output.
 */
#include "KnownReport.h"

#include "FixtureModel.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace qm::test {

ScanReport knownReport(FixtureModel& fixture, const QList<Known>& known,
                       const QList<std::pair<QString, qint64>>& appCaches) {
    const QString home = fixture.home().home();
    // A relative path is joined to the home, so "Library/Caches/x" becomes home +
    // "/Library/Caches/x"; a path starting with '/' is kept as it is.
    const auto where = [&home](const QString& relative) {
        return relative.startsWith(u'/') ? relative : home + u'/' + relative;
    };
    QJsonArray entries;
    int n = 0;
    for (const Known& entry : known) {
        // Catalogue ids are numbered in list order (test.0, test.1 and so on), so every entry gets
        // its own id.
        QJsonObject object{{"catalog_id", QStringLiteral("test.%1").arg(n++)},
                           {"app", entry.app},
                           {"kind", "cache"},
                           {"risk", entry.risk},
                           {"action", entry.action},
                           {"path", where(entry.relative)},
                           {"bytes", entry.bytes}};
        // An unset age is left out entirely rather than written as null.
        if (entry.modifiedDaysAgo)
            object.insert("modified_days_ago", *entry.modifiedDaysAgo);
        entries.append(object);
    }
    QJsonArray caches;
    // Each cache is named by the last part of its path, so "a/b/c" gives "c".
    for (const auto& [relative, bytes] : appCaches)
        caches.append(QJsonObject{{"path", where(relative)},
                                  {"name", relative.section(u'/', -1)},
                                  {"area", "caches"},
                                  {"bytes", bytes}});
    QJsonObject report{
        {"schema", "quillmoor-scan/3"}, {"host", QJsonObject{{"home", home}}}, {"known", entries}};
    // The app_caches key appears only when at least one cache is given.
    if (!caches.isEmpty())
        report.insert("app_caches", caches);
    return ScanReport::decode(QJsonDocument(report).toJson());
}

} // namespace qm::test
