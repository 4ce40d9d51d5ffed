/*
 * Sets up the process and the QApplication so screens draw the same on any machine. That covers
 * the offscreen platform unless one is already chosen, UTC time, Fusion style, a fixed or Fusion
 * palette, the body font, US English locale, no cursor blink or UI animation, and frozen spinners.
 * It also installs a Qt message handler that drops debug, info and known harmless messages and
 * passes the rest to a test-set sink, or to stderr when there is none. prepareProcess must run
 * before the QApplication is made for the platform choice to apply; configure runs after.
 */
#include "ScreenEnvironment.h"

#include "screens/components/Spinner.h"
#include "screens/components/Theme.h"
#include "screens/components/WindowStyle.h"

#include <QApplication>
#include <QFont>
#include <QLocale>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>
#include <ctime>
#include <memory>
#include <mutex>

namespace qm::test {

namespace {

// Guards the sink, because the handler can run on any thread while a test swaps the sink.
std::mutex sinkMutex;
std::function<void(const QString&)>& sink() {
    static std::function<void(const QString&)> instance;
    return instance;
}

void handleMessage(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtDebugMsg || type == QtInfoMsg || ScreenEnvironment::isHarmless(type, message))
        return;
    // The sink is copied under the lock and called outside it, so a sink that logs through Qt or
    // sets a new sink does not deadlock on the mutex.
    std::function<void(const QString&)> copy;
    {
        std::lock_guard lock(sinkMutex);
        copy = sink();
    }
    if (copy)
        copy(message);
    else
        fprintf(stderr, "Qt warning: %s\n", qPrintable(message));
}

QPalette fixedPalette() {
    QPalette palette;
    const QColor window(236, 236, 236);
    const QColor text(29, 29, 31);
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::AlternateBase, QColor(245, 245, 245));
    palette.setColor(QPalette::ToolTipBase, QColor(255, 255, 220));
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::PlaceholderText, QColor(29, 29, 31, 110));
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, QColor(246, 246, 246));
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::BrightText, Qt::white);
    palette.setColor(QPalette::Light, Qt::white);
    palette.setColor(QPalette::Midlight, QColor(227, 227, 227));
    palette.setColor(QPalette::Mid, QColor(160, 160, 160));
    palette.setColor(QPalette::Dark, QColor(120, 120, 120));
    palette.setColor(QPalette::Shadow, QColor(60, 60, 60));
    palette.setColor(QPalette::Highlight, QColor(10, 100, 220));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Link, QColor(10, 100, 220));
    // Disabled text in all three text roles is the normal text colour at alpha 90 of 255.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, QColor(29, 29, 31, 90));
    return palette;
}

} // namespace

void ScreenEnvironment::prepareProcess() {
    // A platform already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("TZ", "UTC");
    // tzset makes the C library read the new TZ now, so local-time conversions in this process use
    // UTC.
    tzset();
    qInstallMessageHandler(handleMessage);
}

QPalette ScreenEnvironment::sessionPalette() {
    // A temporary Fusion style, deleted on return, supplies its standard palette.
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    return fusion->standardPalette();
}

void ScreenEnvironment::configure(QApplication& app, Palette palette) {
    // The application takes ownership of the style it is given.
    app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    // As the window wraps it, also for screens drawn without a window.
    WindowStyle::install();
    app.setPalette(palette == Palette::Fixed ? fixedPalette() : sessionPalette());
    app.setFont(Theme::font(Theme::TextStyle::Body));
    // A flash time of 0 stops the text cursor from blinking.
    app.setCursorFlashTime(0);
    app.setEffectEnabled(Qt::UI_AnimateCombo, false);
    app.setEffectEnabled(Qt::UI_AnimateMenu, false);
    app.setEffectEnabled(Qt::UI_FadeMenu, false);
    app.setEffectEnabled(Qt::UI_AnimateTooltip, false);
    // Newly made default QLocale objects format numbers and dates as US English.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    Spinner::setFrozen(true);
}

// Setting an empty function sends messages back to stderr.
void ScreenEnvironment::setWarningSink(std::function<void(const QString&)> newSink) {
    std::lock_guard lock(sinkMutex);
    sink() = std::move(newSink);
}

// Public so tests can apply the same filter. Only warnings with this one prefix ever count as
// harmless.
bool ScreenEnvironment::isHarmless(QtMsgType type, const QString& message) {
    // The offscreen platform says so for every window it cannot resize,
    // raise or grab for; nothing is wrong with the program.
    return type == QtWarningMsg &&
           message.startsWith(QLatin1String("This plugin does not support "));
}

} // namespace qm::test
