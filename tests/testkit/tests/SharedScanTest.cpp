#include "testkit/SharedScan.h"

#include "support/Json.h"
#include "testkit/TestRoot.h"

#include <QFile>
#include <gtest/gtest.h>

namespace qm {

namespace test {
// Names the layout in a test's parameters.
void PrintTo(FakeHome::Layout layout, std::ostream* out) {
    *out << (layout == FakeHome::Layout::Linux ? "Linux" : "MacOS");
}
} // namespace test

namespace {

using test::FakeHome;
using test::FakeHomeScan;

// What two scans of one home may differ in: when they ran, the real disk's
// figures (and the part of its use no folder accounts for), and the dates of the apps' last use
// (the time the fake home's files were made, for a home nobody used).
Json comparable(const QByteArray& report) {
    Json json = Json::parse(report.toStdString(), nullptr, false);
    EXPECT_FALSE(json.is_discarded()) << report.left(200).constData();
    if (!json.is_object())
        return json;
    for (const char* field : {"started_at", "finished_at", "duration_seconds"})
        json["scanner"].erase(field);
    json.erase("disk");
    json.erase("unattributed_bytes");
    for (Json& app : json["apps"])
        if (app.contains("last_used") && !app["last_used"].is_null())
            app["last_used"] = "a date";
    return json;
}

bool listsKnown(const QByteArray& report, const std::string& catalogId) {
    const Json json = Json::parse(report.toStdString(), nullptr, false);
    for (const Json& item : json.value("known", Json::array()))
        if (item.value("catalog_id", "") == catalogId)
            return true;
    return false;
}

class SharedScan : public testing::TestWithParam<FakeHome::Layout> {};

// The second of two alike homes gets what scanning it gives, though the
// report may be the first one's with its own paths. (A disk may give two
// alike homes' large files different blocks: then the second is scanned.)
TEST_P(SharedScan, AnAlikeHomeGetsTheReportOfItsOwnScan) {
    const FakeHome first(GetParam());
    const FakeHome second(GetParam());
    const FakeHomeScan made = test::scanFakeHome(first, first.outFolder() + "/report.json");
    ASSERT_TRUE(made.ok) << made.error.constData();
    const QString out = second.outFolder() + "/shared.json";
    const FakeHomeScan shared = test::scanFakeHome(second, out);
    ASSERT_TRUE(shared.ok) << shared.error.constData();
    EXPECT_FALSE(shared.report.contains(QFile::encodeName(first.root())));
    QFile written(out);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), shared.report);

    const FakeHomeScan own = test::scanFakeHomeAfresh(second, second.outFolder() + "/own.json");
    ASSERT_TRUE(own.ok) << own.error.constData();
    EXPECT_EQ(comparable(shared.report), comparable(own.report))
        << Json::diff(comparable(shared.report), comparable(own.report)).dump();
}

INSTANTIATE_TEST_SUITE_P(Layouts, SharedScan,
                         testing::Values(FakeHome::Layout::Linux, FakeHome::Layout::MacOS),
                         [](const testing::TestParamInfo<FakeHome::Layout>& info) {
                             return info.param == FakeHome::Layout::Linux ? "Linux" : "MacOS";
                         });

// A home changed after it was made is scanned, not given an alike home's
// report: a folder gone, a file of the same size with other contents.
TEST(SharedScanOfAChangedHome, IsItsOwnScan) {
    const FakeHome first(FakeHome::Layout::Linux);
    const FakeHomeScan made = test::scanFakeHome(first, first.outFolder() + "/report.json");
    ASSERT_TRUE(made.ok) << made.error.constData();
    ASSERT_TRUE(listsKnown(made.report, "thumbnails.cache"));

    const FakeHome second(FakeHome::Layout::Linux);
    test::removeTree(second.home() + "/.cache/thumbnails");
    // The same length, another app: the scanner reads desktop entries.
    const QString entry = second.home() + "/.local/share/applications/appimagekit-tool.desktop";
    QFile file(entry);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray text = file.readAll();
    ASSERT_TRUE(text.contains("Name=Tool\n"));
    text.replace("Name=Tool\n", "Name=Tabs\n");
    ASSERT_TRUE(file.seek(0));
    ASSERT_EQ(file.write(text), text.size());
    file.close();

    const FakeHomeScan shared = test::scanFakeHome(second, second.outFolder() + "/shared.json");
    ASSERT_TRUE(shared.ok) << shared.error.constData();
    EXPECT_FALSE(listsKnown(shared.report, "thumbnails.cache"));
    EXPECT_TRUE(shared.report.contains("Tabs"));
    const FakeHomeScan own = test::scanFakeHomeAfresh(second, second.outFolder() + "/own.json");
    ASSERT_TRUE(own.ok) << own.error.constData();
    EXPECT_EQ(comparable(shared.report), comparable(own.report))
        << Json::diff(comparable(shared.report), comparable(own.report)).dump();
}

} // namespace

} // namespace qm
