#include "screens/apps/AppIcons.h"

#include "platform/DesktopEntryIndex.h"
#include "platform/SmallFile.h"
#include "screens/components/Symbols.h"
#include "screens/components/Theme.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QIcon>
#include <QImageReader>
#include <QPainter>

namespace qm {

namespace {

// Larger pictures are not icons; decoding them could take much memory.
constexpr int kLargestSide = 4096;

// `image` centred on a transparent square of `px` logical pixels.
QPixmap squared(const QImage& image, int px, qreal ratio) {
    const int side = qRound(px * ratio);
    QImage canvas(side, side, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    const QImage scaled =
        image.size() == QSize(side, side) || (image.width() <= side && image.height() <= side)
            ? image
            : image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QPainter painter(&canvas);
    painter.drawImage((side - scaled.width()) / 2, (side - scaled.height()) / 2, scaled);
    painter.end();
    QPixmap pixmap = QPixmap::fromImage(canvas);
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

// The picture in `bytes`, decoded at most `side` pixels square.
QImage decode(QByteArray bytes, int side) {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    // The content decides, not the name: a file named ".png" may be anything.
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    const QSize size = reader.size();
    if (size.isValid()) {
        if (size.width() > kLargestSide || size.height() > kLargestSide)
            return {};
        reader.setScaledSize(size.scaled(side, side, Qt::KeepAspectRatio));
    }
    return reader.read();
}

AppIcons::Icon fallback(qreal ratio) {
    AppIcons::Icon icon;
    const QColor colour = Theme::secondaryText();
    icon.row = Symbols::pixmap(Symbols::Id::AppsGrid, colour, AppIcons::kRowSize, ratio);
    icon.header = Symbols::pixmap(Symbols::Id::AppsGrid, colour, AppIcons::kHeaderSize, ratio);
    return icon;
}

// A theme icon's name is one plain name: a path-like one could reach files
// outside the theme folders.
bool plainName(const QString& name) {
    return !name.isEmpty() && !name.contains(u'/') && name != u"." && name != u".." &&
           !name.contains(QChar(0));
}

} // namespace

AppIcons::AppIcons(QStringList folders) : folders_(std::move(folders)) {}

const AppIcons::Icon& AppIcons::iconFor(const ScanReport::AppEntry& app) {
    const auto found = icons_.constFind(app.path);
    if (found != icons_.constEnd())
        return *found;
    ++lookups_;
    // The scanner read the app's entry where the desktop may not look (a
    // Flatpak's or a snap's); the entry by id is for older reports.
    QString value = app.icon.value_or(QString());
    if (value.isEmpty() && app.bundleId) {
        if (const auto entry = DesktopEntryIndex::entryPathForId(*app.bundleId, folders_))
            value = DesktopEntryIndex::read(*entry).icon;
    }
    return *icons_.insert(app.path, lookUp(value, qGuiApp->devicePixelRatio()));
}

void AppIcons::clear() {
    icons_.clear();
    lookups_ = 0;
}

AppIcons::Icon AppIcons::lookUp(const QString& value, qreal ratio) {
    if (value.startsWith(u'/')) {
        const std::optional<QByteArray> bytes = readSmallFile(value, kMaxIconFileBytes);
        if (!bytes)
            return fallback(ratio);
        const QImage row = decode(*bytes, qRound(kRowSize * ratio));
        const QImage header = decode(*bytes, qRound(kHeaderSize * ratio));
        if (row.isNull() || header.isNull())
            return fallback(ratio);
        return {squared(row, kRowSize, ratio), squared(header, kHeaderSize, ratio), Source::File};
    }
    if (!plainName(value) || !QIcon::hasThemeIcon(value))
        return fallback(ratio);
    const Icon fallen = fallback(ratio);
    QIcon theme = QIcon::fromTheme(value, QIcon(fallen.header));
    const QPixmap row = theme.pixmap(QSize(kRowSize, kRowSize), ratio);
    const QPixmap header = theme.pixmap(QSize(kHeaderSize, kHeaderSize), ratio);
    if (row.isNull() || header.isNull())
        return fallen;
    return {squared(row.toImage(), kRowSize, ratio), squared(header.toImage(), kHeaderSize, ratio),
            Source::Theme};
}

} // namespace qm
