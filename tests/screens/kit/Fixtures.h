#pragma once

#include <QByteArray>
#include <QString>

namespace qm::test {

// The hand-written scan reports of the screen tests and the gallery, by file
// name ("report-typical.json"):
// - report-typical: every risk group, large files, apps used today, months
//   and years ago, areas and a snapshot, on a comfortable disk;
// - report-tight-disk: the same on a disk over 90 % full;
// - report-no-access: the same scanned without reading everything;
// - report-edge: no scanner record, markup and "&" in names and paths,
//   missing and empty names, negative and zero sizes;
// - report-edge-fractional: fractional seconds in its dates and an empty
//   host home, which counts as none.
QString fixturePath(const QString& name);
// The file's bytes; fails the running test when it can't be read.
QByteArray readFixture(const QString& name);

} // namespace qm::test
