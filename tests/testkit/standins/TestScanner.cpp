#include "testkit/standins/TestScanner.h"

#include "support/Subprocess.h"

namespace qm::test {

QString testScannerScript(const QString& folder, const QString& body) {
    // The folder goes inside single quotes and must not contain one. A single arg() call fills
    // both markers, so a % in the folder is not read as a marker.
    return QStringLiteral(R"(#!/bin/bash
dir='%1'
if [ "$1" = --walk-spec ]; then
  printf '#deep-min-kb 0\n1\t%s\n' "$3"
  exit
fi
out=
while [ $# -gt 0 ]; do
  case $1 in
    --out) out=$2; shift 2 ;;
    *) shift ;;
  esac
done
%2
)")
        .arg(folder, body);
}

QStringList testScannerEnvironment() {
    QStringList env = Subprocess::currentEnvironment();
    env = Subprocess::withVariable(env, QStringLiteral("HOME"), QStringLiteral("/nonexistent"));
    return Subprocess::withVariable(env, QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
}

} // namespace qm::test
