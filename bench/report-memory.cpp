// Peak memory of reading and planning a scan report, against the report's
// size. One case per run (peak memory is per process):
//
//   report-memory tiny-records [megabytes]   a hostile report: one list of
//       empty large-file records ({"path":""}), 50 MB by default
//   report-memory every-list-full             the lists filled to the
//       decoder's limits, each entry as small as it can be
//   report-memory realistic [megabytes]       the decode bench's kind of
//       report, long paths and every key, 50 MB by default
//
// Prints the report's size, the outcome, and the peak resident memory of the
// process (getrusage) with its ratio to the report's size.

#include "CommandLine.h"
#include "cleanup/CleanupPlanner.h"
#include "scanning/ScanReport.h"
#include "support/Error.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/resource.h>

namespace {

std::string tinyRecords(std::size_t targetBytes) {
    std::string out = R"({"host":{"home":"/home/a"},"large_files":{"items":[)";
    out.reserve(targetBytes + 64);
    for (std::size_t i = 0; out.size() < targetBytes; ++i)
        out += i ? R"(,{"path":""})" : R"({"path":""})";
    return out + "]}}";
}

std::string list(const char* key, const std::string& element, std::size_t n) {
    std::string out = std::string("\"") + key + "\":[";
    for (std::size_t i = 0; i < n; ++i) {
        if (i)
            out += ',';
        out += element;
    }
    return out + "]";
}

// Lists filled in turn, each to the decoder's limit for one list, until all
// lists together reach the limit for the report: first those the planner
// makes items of, every entry as small as it can be.
std::string everyListFull() {
    std::size_t left = qm::ScanReport::kMaxEntries;
    const auto next = [&] {
        const std::size_t n = std::min(left, qm::ScanReport::kMaxListLength);
        left -= n;
        return n;
    };
    const std::string path = R"({"path":"/home/a/x"})";
    std::string out = R"({"host":{"home":"/home/a"},)";
    out += list("known", R"({"catalog_id":"c","path":"/home/a/x","bytes":20000000})", next());
    out += R"(,"large_files":{)";
    out += list("items", R"({"path":"/home/a/y","bytes":200000000})", next());
    out += R"(},"library":{)";
    out += list("application_support", R"({"path":"/home/a/z","bytes":20000000})", next());
    out += ",";
    out += list("caches", path, next());
    out += "},";
    out += list("top_folders", path, next());
    out += ",";
    out += list("notes", R"("n")", next());
    return out + "}";
}

std::string realistic(std::size_t targetBytes) {
    // Paths and keys like a heavy home's, spread over three lists.
    std::string out = R"({"host":{"home":"/home/alex","linux_version":"Debian 12"},"known":[)";
    const std::size_t share = targetBytes / 3;
    for (std::size_t i = 0, start = out.size(); out.size() - start < share; ++i)
        out +=
            (i ? "," : "") + std::string(R"({"catalog_id":"xcode.derived_data","group":"dev",)") +
            R"("app":"Xcode","kind":"cache","risk":"low","action":"delete","path":"/home/alex/)" +
            R"(.cache/derived/Project-)" + std::to_string(i) +
            R"(/Build/Intermediates.noindex","bytes":123456789,"modified_days_ago":12,)" +
            R"("note":"Rebuilt on the next build"})";
    out += R"(],"library":{"caches":[)";
    for (std::size_t i = 0, start = out.size(); out.size() - start < share; ++i)
        out += (i ? "," : "") + std::string(R"({"path":"/home/alex/.cache/com.example.app)") +
               std::to_string(i) + R"(","name":"App )" + std::to_string(i) +
               R"(","bytes":98765432,"apple":false,"orphan_guess":true})";
    out += R"(]},"large_files":{"items":[)";
    for (std::size_t i = 0, start = out.size(); out.size() - start < share; ++i)
        out += (i ? "," : "") + std::string(R"({"path":"/home/alex/Movies/Exports/Render )") +
               std::to_string(i) +
               R"(.mov","bytes":234567890,"type":"video","modified_days_ago":3,)" +
               R"("accessed_days_ago":1})";
    return out + "]}}";
}

} // namespace

int main(int argc, char** argv) {
    const bench::CommandLine line(
        argc, argv, "usage: report-memory tiny-records|every-list-full|realistic [megabytes]\n");
    line.noMoreThan(2);
    const std::string kindName = line.at(1) ? line.operand(1, "case") : "tiny-records";
    const char* kind = kindName.c_str();
    const double megabytes = line.at(2) ? line.positive(line.at(2), "megabytes") : 50.0;
    std::string text;
    if (std::strcmp(kind, "tiny-records") == 0)
        text = tinyRecords(static_cast<std::size_t>(megabytes * 1e6));
    else if (std::strcmp(kind, "every-list-full") == 0)
        text = everyListFull();
    else if (std::strcmp(kind, "realistic") == 0)
        text = realistic(static_cast<std::size_t>(megabytes * 1e6));
    else
        line.refuse("unknown case \"" + kindName + "\"");
    const double size = static_cast<double>(text.size());
    std::string outcome;
    try {
        qm::ScanReport report = qm::ScanReport::decode(
            QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
        const QString home = report.hostHome().value_or("/home/a");
        const qm::CleanupPlan plan =
            qm::CleanupPlanner(std::move(report), {}, qm::Platform::forLinux(), home, "/home/a")
                .plan();
        outcome = "planned " + std::to_string(plan.items.size()) + " items and " +
                  std::to_string(plan.largeFiles.size()) + " large files";
    } catch (const qm::Error& e) {
        outcome = "refused: " + e.message().toStdString();
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const double peak = static_cast<double>(usage.ru_maxrss) * 1024;
    std::printf("%s: report %.1f MB, %s\n", kind, size / 1e6, outcome.c_str());
    std::printf("peak memory %.0f MB = %.1f x the report\n", peak / 1e6, peak / size);
    return 0;
}
