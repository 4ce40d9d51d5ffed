// Times decoding a large scan report. Generates a realistic report of about
// 50 MB (or the size in MB given as the first argument) in memory, decodes it
// several times and prints the fastest and median run.
//
//   decode-report [megabytes] [runs]

#include "CommandLine.h"
#include "scanning/ScanReport.h"
#include "support/Json.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

// Wraps text in double quotes without escaping anything, so every path passed here must hold no
// quote or backslash; the paths makeReport builds contain neither.
std::string quoted(const std::string& text) {
    return '"' + text + '"';
}

// A report whose lists look like a heavy home folder's: mostly known items,
// library entries and large files, with long paths and every optional key.
std::string makeReport(std::size_t targetBytes) {
    // The fixed seed makes each run of the program generate the same report, so timings from
    // different builds decode identical bytes.
    std::mt19937_64 random(42);
    // bytes() yields a size below 50,000,000,000 and days() a count below 2000; both draw from the
    // one generator, so the order of calls within a record fixes every value.
    auto bytes = [&] { return std::to_string(random() % 50'000'000'000ULL); };
    auto days = [&] { return std::to_string(random() % 2000); };
    const std::string home = "/Users/alex";

    std::string out;
    out.reserve(targetBytes + 4096);
    // The fixed header holds every top-level object except the lists; its length adds to out but
    // not to the three shares measured below.
    out += R"({"schema":"quillmoor-scan/3","scanner":{"version":"1.4.0","mode":"full",)"
           R"("started_at":"2025-03-01T09:30:00Z","finished_at":"2025-03-01T09:31:12Z",)"
           R"("duration_seconds":72},"host":{"macos_version":"15.3.1","model":"Mac14,2",)"
           R"("user":"alex","home":"/Users/alex"},"access":{"full_disk_access":true,)"
           R"("permission_errors":0},"disk":{"volume":"Macintosh HD","total_bytes":494384795648,)"
           R"("free_bytes":93150227758,"container_total_bytes":494384795648,)"
           R"("container_free_bytes":90000000000,"system_volume_used_bytes":11400000000,)"
           R"("local_snapshots":[{"date":"2025-02-28T22:10:03Z"}]},)"
           R"("areas":[{"area":"home","path":"/Users/alex","bytes":250000000000},)"
           R"({"area":"applications","path":"/Applications","bytes":38000000000}],)";

    out += R"("top_folders":[)";
    // The comma goes before every record but the first (i is 0 only there), which keeps each array
    // valid JSON.
    for (int i = 0; i < 40; ++i)
        out += (i ? "," : "") + std::string(R"({"path":)") +
               quoted(home + "/Folder " + std::to_string(i)) + R"(,"bytes":)" + bytes() + "}";
    out += "],";

    // A third each for known items, library caches and large files.
    const std::size_t share = targetBytes / 3;
    out += R"("known":[)";
    // start is taken after the opening bracket, so each list is measured from its own first
    // record, not from the start of the report.
    for (std::size_t i = 0, start = out.size(); out.size() - start < share; ++i) {
        const std::string n = std::to_string(i);
        // catalog_id repeats every 300 records, so many items share an id while their paths stay
        // distinct through n.
        out += (i ? "," : "") + std::string(R"({"catalog_id":"cat.)") + std::to_string(i % 300) +
               R"(","group":"developer","app":"Xcode","kind":"cache","risk":"safe",)"
               R"("action":"delete","path":)" +
               quoted(home + "/Library/Developer/Xcode/DerivedData/Project-" + n +
                      "/Build/Intermediates.noindex") +
               R"(,"bytes":)" + bytes() + R"(,"modified_days_ago":)" + days() +
               R"(,"inside":null,"note":"Rebuilt on the next build"})";
    }
    out += R"(],"library":{"caches":[)";
    for (std::size_t i = 0, start = out.size(); out.size() - start < share; ++i) {
        const std::string n = std::to_string(i);
        out += (i ? "," : "") + std::string(R"({"path":)") +
               quoted(home + "/Library/Caches/com.example.app" + n) + R"(,"name":"App )" + n +
               R"(","bytes":)" + bytes() + R"(,"apple":false,"matched_app":)" +
               quoted("/Applications/App " + n + ".app") + R"(,"orphan_guess":)" +
               (i % 7 == 0 ? "true" : "false") + "}";
    }
    // count and bytes stay 0 whatever items follow; the decoder gets them as written.
    out += R"(]},"large_files":{"count":0,"bytes":0,"items":[)";
    for (std::size_t i = 0, start = out.size(); out.size() - start < share; ++i) {
        out += (i ? "," : "") + std::string(R"({"path":)") +
               quoted(home + "/Movies/Exports/Render " + std::to_string(i) + ".mov") +
               R"(,"bytes":)" + bytes() + R"(,"type":"video","modified_days_ago":)" + days() +
               R"(,"accessed_days_ago":)" + days() + "}";
    }
    out += R"(]},"notes":["Generated for the decode benchmark."]})";
    return out;
}

double seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

} // namespace

int main(int argc, char** argv) {
    const bench::CommandLine line(argc, argv, "usage: decode-report [megabytes] [runs]\n");
    line.noMoreThan(2);
    // Without arguments the report targets 50 MB over 5 runs; megabytes must be above 0 and runs
    // from 1 to 1000, or CommandLine prints the usage and exits 2.
    const double megabytes = line.at(1) ? line.positive(line.at(1), "megabytes") : 50.0;
    const int runs = line.at(2) ? static_cast<int>(line.number(line.at(2), "runs", 1, 1000)) : 5;
    // Sizes are decimal megabytes: 2.5 gives a target of 2,500,000 bytes.
    const std::string report = makeReport(static_cast<std::size_t>(megabytes * 1e6));
    // A view over the string's bytes, not a copy, so report must outlive every decode and parse
    // below.
    const QByteArrayView bytes(report.data(), static_cast<qsizetype>(report.size()));

    std::vector<double> decode, tree;
    std::size_t items = 0;
    // Each run times the typed decode and then the plain tree parse of the same bytes, one after
    // the other.
    for (int i = 0; i < runs; ++i) {
        auto start = std::chrono::steady_clock::now();
        const qm::ScanReport decoded = qm::ScanReport::decode(bytes);
        decode.push_back(seconds(std::chrono::steady_clock::now() - start));
        // Reads the three lists through ->, which the generated report always contains; every run
        // decodes the same bytes, so the last count stands for all.
        items = decoded.known->size() + decoded.library->caches->size() +
                decoded.largeFiles->items->size();

        // For comparison: building the generic document tree alone.
        start = std::chrono::steady_clock::now();
        const qm::Json document = qm::parseJson(bytes);
        tree.push_back(seconds(std::chrono::steady_clock::now() - start));
    }
    // Sorted so front() is the fastest and index size()/2 the median; with an even count that is
    // the upper middle run, e.g. 4 runs take index 2.
    std::sort(decode.begin(), decode.end());
    std::sort(tree.begin(), tree.end());
    std::printf("report: %.1f MB, %zu list records, %d runs\n", report.size() / 1e6, items, runs);
    std::printf("ScanReport::decode  fastest %.3f s  median %.3f s  (%.0f MB/s)\n", decode.front(),
                decode[decode.size() / 2], report.size() / 1e6 / decode[decode.size() / 2]);
    std::printf("parseJson (tree)    fastest %.3f s  median %.3f s\n", tree.front(),
                tree[tree.size() / 2]);
    return 0;
}
