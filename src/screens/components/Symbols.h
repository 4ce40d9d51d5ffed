#pragma once

#include <QColor>
#include <QIcon>
#include <QList>
#include <QPixmap>
#include <QString>

class QPainter;

namespace qm {

// The program's own one-colour symbols, drawn for it and compiled in. Each is
// rendered once per colour, size and pixel ratio and kept, so painting a
// screen never renders SVG. Main thread only.
class Symbols {
public:
    enum class Id {
        Home,
        Layers,
        AppsGrid,
        Document,
        Trash,
        Checklist,
        Clock,
        Gear,
        LockFilled,
        Search,
        Refresh,
        Lock,
        LockOpenFilled,
        ClockHistory,
        Check,
        CheckShield,
        CheckCircle,
        CheckCircleFilled,
        Circle,
        Close,
        XCircleFilled,
        MinusCircle,
        TrashCircleFilled,
        ExclamationCircleFilled,
        Warning,
        WarningFilled,
        Info,
        InfoFilled,
        Key,
        InspectorEmpty,
        Eye,
        WifiOff,
    };

    // Every symbol, in declaration order.
    static QList<Id> all();
    // The symbol's file name without ".svg" ("check-circle-filled").
    static QString name(Id id);

    // The symbol filled with `colour` (its alpha kept), `px` logical pixels
    // square at the given device pixel ratio. A null pixmap for px < 1.
    static QPixmap pixmap(Id id, const QColor& colour, int px, qreal devicePixelRatio = 1.0);
    // An icon for buttons and rows; its pixmaps come from pixmap().
    static QIcon icon(Id id, const QColor& colour);

    // The program's icon in its own colours.
    static QPixmap appIcon(int px, qreal devicePixelRatio = 1.0);
    static QIcon appIcon();

    // The pixel ratio `painter` really draws at: that of the device under
    // its engine, which differs from its widget's when the widget is
    // rendered into a denser image.
    static qreal paintRatio(const QPainter& painter);

    // Drops every kept pixmap (for tests that count renders).
    static void clearCache();
    // How many times an SVG file was rendered since the last clearCache().
    static int renderCount();
};

} // namespace qm
