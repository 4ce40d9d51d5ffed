/*
 * Gathers every gallery row by appending each area's list whole, in a fixed order that becomes the
 * order of the index; rows keep their own order within each area.
 */
#include "Gallery.h"

namespace qm::test {

QList<GalleryRow> foundationRows();
QList<GalleryRow> componentRows();
QList<GalleryRow> homeRows();
QList<GalleryRow> windowRows();
QList<GalleryRow> cleanupRows();
QList<GalleryRow> infoScreenRows();
QList<GalleryRow> tickedRows();
QList<GalleryRow> planRows();
QList<GalleryRow> planSheetRows();
QList<GalleryRow> planHomeRows();
QList<GalleryRow> appsRows();
QList<GalleryRow> minimumRows();

QList<GalleryRow> galleryRows() {
    QList<GalleryRow> rows;
    rows += foundationRows();
    rows += componentRows();
    rows += homeRows();
    rows += windowRows();
    rows += cleanupRows();
    rows += infoScreenRows();
    rows += tickedRows();
    rows += planRows();
    rows += planSheetRows();
    rows += planHomeRows();
    rows += appsRows();
    rows += minimumRows();
    return rows;
}

} // namespace qm::test
