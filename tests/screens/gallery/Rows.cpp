#include "Gallery.h"

namespace qm::test {

QList<GalleryRow> foundationRows();
QList<GalleryRow> componentRows();
QList<GalleryRow> infoScreenRows();

QList<GalleryRow> galleryRows() {
    QList<GalleryRow> rows;
    rows += foundationRows();
    rows += componentRows();
    rows += infoScreenRows();
    return rows;
}

} // namespace qm::test
