// screen-gallery OUTDIR: renders every screen state of the gallery to
// OUTDIR/NAME.png with an index.md, in the test environment.
#include "Gallery.h"
#include "ScreenEnvironment.h"

#include <QApplication>
#include <cstdio>

int main(int argc, char** argv) {
    qm::test::ScreenEnvironment::prepareProcess();
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: screen-gallery OUTDIR\n");
        return 2;
    }
    int warnings = 0;
    // The pictures are for a person to judge: in the colours of a real session.
    qm::test::ScreenEnvironment::configure(app, qm::test::ScreenEnvironment::Palette::Session);
    qm::test::ScreenEnvironment::setWarningSink([&warnings](const QString& message) {
        ++warnings;
        std::fprintf(stderr, "Qt warning: %s\n", qPrintable(message));
    });
    const QStringList failed = qm::test::writeGallery(QString::fromLocal8Bit(argv[1]));
    for (const QString& name : failed)
        std::fprintf(stderr, "not drawn: %s\n", qPrintable(name));
    return failed.isEmpty() && warnings == 0 ? 0 : 1;
}
