#pragma once

#include "scanning/ScanReport.h"

#include <QHash>
#include <QPixmap>
#include <QString>
#include <QStringList>

namespace qm {

// The apps' icons for one report: the Icon= of each app's desktop entry, as
// the report carries it or else read from the entry whose id is the app's
// bundle id, names a theme icon or an icon file; an app without one gets our
// own symbol. Each app is looked up once and kept
// at the two sizes the screen draws, so painting never reads a file. Main
// thread only.
class AppIcons {
public:
    static constexpr int kRowSize = 28;
    static constexpr int kHeaderSize = 48;
    // Icon files are small; a bigger one (or anything but a regular file)
    // is not read.
    static constexpr qint64 kMaxIconFileBytes = 1 << 20;

    enum class Source { Theme, File, Fallback };

    struct Icon {
        QPixmap row;    // kRowSize square, logical pixels
        QPixmap header; // kHeaderSize square
        Source source = Source::Fallback;
    };

    // `folders`: the desktop's application folders, most important first.
    explicit AppIcons(QStringList folders);

    // The app's icon, looked up on first use.
    const Icon& iconFor(const ScanReport::AppEntry& app);
    // Forgets every icon (a new report).
    void clear();
    // How many lookups were made since the last clear().
    int lookupCount() const { return lookups_; }

    // The icon that `value` (an Icon= value) names, or the fallback.
    static Icon lookUp(const QString& value, qreal devicePixelRatio);

private:
    QStringList folders_;
    QHash<QString, Icon> icons_; // app path -> icon
    int lookups_ = 0;
};

} // namespace qm
