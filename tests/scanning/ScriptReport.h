/*
 * Runs the scanner script against a fake home and returns its report as Json, checking along the
 * way that each run succeeds and that the report decodes. In walked mode the script first prints a
 * walk spec, the DiskWalker fills a folder from it, and the report run reads that folder through
 * --walked. A caller-given script replaces the default runner and gets its environment built here.
 */
#pragma once

// The scanner script run on a fake home, its report read back: walked by the
// real walker from the script's spec, or measured by the script itself.

#include "scanning/DiskWalker.h"
#include "scanning/ScanReport.h"
#include "scanning/WalkSpec.h"
#include "support/Json.h"
#include "support/Subprocess.h"
#include "testkit/FakeHome.h"

#include <QDir>
#include <QFile>
#include <cstdlib>
#include <gtest/gtest.h>

namespace qm::test {

// A file that can't be opened gives empty bytes, which are left for the decode step to reject.
inline QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct ReportOptions {
    bool walked = false;
    bool asNobody = false;
    // Each entry is NAME=VALUE, split at the first "=" when a custom script is run.
    QStringList variables;
    QString script; // another copy of the scanner to run
};

inline ReportOptions walkedIf(bool walked) {
    ReportOptions o;
    o.walked = walked;
    return o;
}

// The report of one run on `home`, walked or measured by the script itself.
inline Json report(const FakeHome& fh, const QString& home,
                   const ReportOptions& o = ReportOptions()) {
    // The report always goes to report.json in the fake home's out folder, which is where it is
    // read back from.
    QStringList args{"--out", fh.outFolder() + "/report.json", "--home", home};
    if (o.walked) {
        const QString folder = fh.outFolder() + "/walk";
        // Cleared first so files from an earlier walked call can't mix into this walk.
        QDir(folder).removeRecursively();
        const auto spec = test::runScanScript({"--walk-spec", "--home", home}, fh.sysroot(), false,
                                              {}, o.variables);
        EXPECT_TRUE(spec.exit && spec.exit->succeeded()) << spec.error.constData();
        DiskWalker(WalkSpec::parse(spec.output.toStdString())).run(folder, 4);
        // Opens the walked folder for reading by everyone, since the report run then happens under
        // another user.
        if (o.asNobody)
            std::system(("chmod -R a+rX '" + folder.toStdString() + "'").c_str());
        args += {"--walked", folder};
    }
    // Removed before the run so a stale report can't pass when the script writes none.
    QFile::remove(fh.outFolder() + "/report.json");
    Subprocess::Result run;
    if (o.script.isEmpty()) {
        run = test::runScanScript(args, fh.sysroot(), o.asNobody, {}, o.variables);
    } else {
        Subprocess::Options options(QStringLiteral("/"));
        options.executable = QStringLiteral("/bin/bash");
        options.arguments = QStringList{o.script} + args;
        QStringList env = Subprocess::currentEnvironment();
        // The caller's XDG_DATA_HOME is dropped so the script doesn't use the runner's own data
        // folder.
        env.removeIf([](const QString& e) { return e.startsWith(u"XDG_DATA_HOME="); });
        for (const QString& v : o.variables)
            env = Subprocess::withVariable(env, v.section('=', 0, 0), v.section('=', 1));
        // Set after the caller's variables, so the fake sysroot is what the script is told last.
        env = Subprocess::withVariable(env, "QUILLMOOR_SCAN_SYSROOT", fh.sysroot());
        options.environment = env;
        options.output = Subprocess::Target::pipe();
        options.error = Subprocess::Target::pipe();
        run = Subprocess::run(options, std::chrono::seconds(120));
    }
    // EXPECT rather than ASSERT: a failed run is reported, and whatever report it left is still
    // checked.
    EXPECT_TRUE(run.exit && run.exit->succeeded()) << run.error.constData();
    const QByteArray bytes = readAll(fh.outFolder() + "/report.json");
    try {
        // Decoded only as a check; a throw here fails the test and yields an empty object instead
        // of the parsed Json.
        ScanReport::decode(bytes);
        return parseJson(bytes);
    } catch (const std::exception& e) {
        ADD_FAILURE() << "report does not decode: " << e.what();
        return Json::object();
    }
}

} // namespace qm::test
