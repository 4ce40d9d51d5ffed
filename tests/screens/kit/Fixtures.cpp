/*
 * Resolves fixture names against the QM_FIXTURE_DIR folder set at build time and reads them; an
 * unreadable file fails the current test instead of aborting it.
 */
#include "Fixtures.h"

#include <QFile>
#include <gtest/gtest.h>

namespace qm::test {

QString fixturePath(const QString& name) {
    return QStringLiteral(QM_FIXTURE_DIR "/") + name;
}

QByteArray readFixture(const QString& name) {
    QFile file(fixturePath(name));
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "can't read fixture " << name.toStdString();
        // The empty bytes let the test run on to its remaining checks.
        return {};
    }
    return file.readAll();
}

} // namespace qm::test
