#include "Gallery.h"

namespace qm::test {

QList<GalleryRow> foundationRows();
QList<GalleryRow> componentRows();

QList<GalleryRow> galleryRows() {
    QList<GalleryRow> rows;
    rows += foundationRows();
    rows += componentRows();
    return rows;
}

} // namespace qm::test
