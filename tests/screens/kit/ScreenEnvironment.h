#pragma once

#include <QPalette>
#include <QString>
#include <QtGlobal>
#include <functional>

class QApplication;

namespace qm::test {

// The one setting every screen test and the gallery run in, so texts and
// pictures come out the same on every machine: the offscreen platform, UTC,
// the Fusion style with a fixed light palette (or a real session's), DejaVu Sans, English (United
// States), frozen spinners, and Qt warnings passed to a sink.
class ScreenEnvironment {
public:
    // Before the application object: platform and time zone, unless the
    // caller's environment already chose a platform.
    static void prepareProcess();
    // Which colours the screens are drawn in: the fixed palette the tests
    // compare against, or the palette a real session of the program gets
    // (the style's own, as the program sets none), for pictures a person
    // judges.
    enum class Palette { Fixed, Session };

    // After the application object.
    static void configure(QApplication& app, Palette palette = Palette::Fixed);
    // The palette a real session gets: the Fusion style's own.
    static QPalette sessionPalette();

    // Where Qt warnings, criticals and fatals go (the offscreen platform's
    // harmless "This plugin does not support …" lines excepted).
    static void setWarningSink(std::function<void(const QString&)> sink);
    static bool isHarmless(QtMsgType type, const QString& message);
};

} // namespace qm::test
