/*
 * Maps each symbol id to an SVG file name in the resources and turns files into pixmaps through
 * one process-wide cache keyed by file, colour, size and ratio. Public calls and the icon engine
 * all end in cached(), which calls render() only on a miss and counts each render. Icons wrap a
 * SymbolEngine that holds the file name and an optional colour, so each size or ratio a button
 * asks for is made when it is asked for. Nothing leaves the cache except through clearCache().
 */
#include "screens/components/Symbols.h"

#include <QHash>
#include <QIconEngine>
#include <QPaintEngine>
#include <QPainter>
#include <QSvgRenderer>
#include <array>
#include <optional>

namespace qm {

namespace {

struct Entry {
    Symbols::Id id;
    const char* name;
};

// Pairs each id with its file name; all() lists ids in this order and name() searches it from the
// start.
constexpr std::array kEntries{
    Entry{Symbols::Id::Home, "home"},
    Entry{Symbols::Id::Layers, "layers"},
    Entry{Symbols::Id::AppsGrid, "apps-grid"},
    Entry{Symbols::Id::Document, "document"},
    Entry{Symbols::Id::Trash, "trash"},
    Entry{Symbols::Id::Checklist, "checklist"},
    Entry{Symbols::Id::Clock, "clock"},
    Entry{Symbols::Id::Gear, "gear"},
    Entry{Symbols::Id::LockFilled, "lock-filled"},
    Entry{Symbols::Id::Search, "search"},
    Entry{Symbols::Id::Refresh, "refresh"},
    Entry{Symbols::Id::Lock, "lock"},
    Entry{Symbols::Id::LockOpenFilled, "lock-open-filled"},
    Entry{Symbols::Id::ClockHistory, "clock-history"},
    Entry{Symbols::Id::Check, "check"},
    Entry{Symbols::Id::CheckShield, "check-shield"},
    Entry{Symbols::Id::CheckCircle, "check-circle"},
    Entry{Symbols::Id::CheckCircleFilled, "check-circle-filled"},
    Entry{Symbols::Id::Circle, "circle"},
    Entry{Symbols::Id::Close, "close"},
    Entry{Symbols::Id::XCircleFilled, "x-circle-filled"},
    Entry{Symbols::Id::MinusCircle, "minus-circle"},
    Entry{Symbols::Id::TrashCircleFilled, "trash-circle-filled"},
    Entry{Symbols::Id::ExclamationCircleFilled, "exclamation-circle-filled"},
    Entry{Symbols::Id::Warning, "warning"},
    Entry{Symbols::Id::WarningFilled, "warning-filled"},
    Entry{Symbols::Id::Info, "info"},
    Entry{Symbols::Id::InfoFilled, "info-filled"},
    Entry{Symbols::Id::Key, "key"},
    Entry{Symbols::Id::InspectorEmpty, "inspector-empty"},
    Entry{Symbols::Id::Eye, "eye"},
    Entry{Symbols::Id::WifiOff, "wifi-off"},
};

// One store shared by every caller; renders counts misses, not lookups.
struct Cache {
    QHash<QString, QPixmap> pixmaps;
    int renders = 0;
};

Cache& cache() {
    // A function-local static is built on first use, so no set-up call is needed before the first
    // lookup.
    static Cache instance;
    return instance;
}

// The ratio is part of the key, so the same symbol at 1.0 and 2.0 is kept twice.
QString keyText(const QString& file, QRgb colour, int px, qreal dpr) {
    return QStringLiteral("%1|%2|%3|%4").arg(file).arg(colour).arg(px).arg(dpr);
}

// Renders the file into a transparent square; with a colour, every drawn
// pixel takes that colour and keeps its coverage.
QPixmap render(const QString& file, const QColor* colour, int px, qreal dpr) {
    // Example: px 16 at ratio 1.25 gives a 20-pixel side. qMax keeps at least one pixel when the
    // product rounds to zero.
    const int side = qMax(1, qRound(px * dpr));
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QSvgRenderer renderer(QStringLiteral(":/icons/%1.svg").arg(file));
    {
        // The painter lives in its own block so it has finished with the image before the image
        // becomes a pixmap.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter, QRectF(0, 0, side, side));
        if (colour) {
            painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
            painter.fillRect(image.rect(), *colour);
        }
    }
    ++cache().renders;
    QPixmap pixmap = QPixmap::fromImage(std::move(image));
    // With the ratio set, the pixmap's logical size is px again: 32 device pixels at ratio 2 draw
    // as 16.
    pixmap.setDevicePixelRatio(dpr);
    return pixmap;
}

QPixmap cached(const QString& file, const QColor* colour, int px, qreal dpr) {
    // A size below one returns a null pixmap and stores nothing.
    if (px < 1)
        return {};
    const QString key = keyText(file, colour ? colour->rgba() : 0, px, dpr);
    auto found = cache().pixmaps.constFind(key);
    if (found != cache().pixmaps.constEnd())
        return *found;
    // Only a miss renders; the stored pixmap is then shared, so later calls with the same key cost
    // one hash lookup.
    QPixmap pixmap = render(file, colour, px, dpr);
    cache().pixmaps.insert(key, pixmap);
    return pixmap;
}

// Hands out cached pixmaps at whatever size and ratio a button asks for.
class SymbolEngine : public QIconEngine {
public:
    SymbolEngine(QString file, std::optional<QColor> colour)
        : file_(std::move(file)), colour_(std::move(colour)) {}

    // Uses the ratio of the device actually painted, not the widget's, and the smaller side of
    // rect: a 20×16 rect gets a 16-pixel symbol at its top-left.
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        const qreal dpr = Symbols::paintRatio(*painter);
        const int px = qMin(rect.width(), rect.height());
        painter->drawPixmap(rect.topLeft(), make(px, mode, state, dpr));
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        // With no scale given, the pixmap is made at ratio 1.
        return make(qMin(size.width(), size.height()), mode, state, 1.0);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override {
        return make(qMin(size.width(), size.height()), mode, state, scale);
    }
    QIconEngine* clone() const override { return new SymbolEngine(file_, colour_); }

private:
    // The icon's state is ignored. A disabled coloured icon keeps its colour at 0.35 of its alpha
    // (255 becomes about 89), which makes its own cache key; the uncoloured program icon looks the
    // same in every mode.
    QPixmap make(int px, QIcon::Mode mode, QIcon::State, qreal dpr) const {
        if (!colour_)
            return cached(file_, nullptr, px, dpr);
        QColor colour = *colour_;
        if (mode == QIcon::Disabled)
            colour.setAlphaF(colour.alphaF() * 0.35);
        return cached(file_, &colour, px, dpr);
    }

    QString file_;
    std::optional<QColor> colour_;
};

} // namespace

QList<Symbols::Id> Symbols::all() {
    QList<Id> ids;
    for (const Entry& entry : kEntries)
        ids << entry.id;
    return ids;
}

// Searches the table in order; an id absent from it yields an empty string.
QString Symbols::name(Id id) {
    for (const Entry& entry : kEntries) {
        if (entry.id == id)
            return QString::fromLatin1(entry.name);
    }
    return {};
}

QPixmap Symbols::pixmap(Id id, const QColor& colour, int px, qreal devicePixelRatio) {
    return cached(name(id), &colour, px, devicePixelRatio);
}

QIcon Symbols::icon(Id id, const QColor& colour) {
    // The icon takes ownership of the engine.
    return QIcon(new SymbolEngine(name(id), colour));
}

QPixmap Symbols::appIcon(int px, qreal devicePixelRatio) {
    // No colour keeps the file's own colours instead of filling them.
    return cached(QStringLiteral("quillmoor"), nullptr, px, devicePixelRatio);
}

QIcon Symbols::appIcon() {
    return QIcon(new SymbolEngine(QStringLiteral("quillmoor"), std::nullopt));
}

qreal Symbols::paintRatio(const QPainter& painter) {
    // The engine's device is tried first, then the painter's own device, and 1.0 when neither
    // exists.
    if (const QPaintEngine* engine = painter.paintEngine(); engine && engine->paintDevice())
        return engine->paintDevice()->devicePixelRatioF();
    return painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
}

void Symbols::clearCache() {
    // The counter restarts with the cache, so renderCount() then counts renders from an empty
    // cache.
    cache().pixmaps.clear();
    cache().renders = 0;
}

int Symbols::renderCount() {
    return cache().renders;
}

} // namespace qm
