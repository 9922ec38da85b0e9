#include "framework/platform/system_color_scheme.h"

#include <QApplication>
#include <QEvent>
#include <QPalette>
#include <QTimer>

namespace fw {

namespace {
SystemColorScheme *g_installed = nullptr;
} // namespace

SystemColorScheme &SystemColorScheme::instance()
{
    if (g_installed)
        return *g_installed;
    // Owned by the application object; built on first use, after it exists.
    static QPointer<PaletteColorScheme> real;
    if (!real)
        real = new PaletteColorScheme(qApp);
    return *real;
}

void SystemColorScheme::setInstance(SystemColorScheme *scheme)
{
    g_installed = scheme;
}

PaletteColorScheme::PaletteColorScheme(QObject *parent) : SystemColorScheme(parent)
{
    m_dark = readPlatformDark();
    if (qApp)
        qApp->installEventFilter(this);
}

bool PaletteColorScheme::readPlatformDark()
{
    if (!qApp)
        return false;
    QPalette platform = QApplication::palette();
    // Once the app has installed its own palette, the platform's is hidden behind it. Setting an
    // empty palette shows the platform one again for a moment; ours goes straight back.
    const bool appPalette = QCoreApplication::testAttribute(Qt::AA_SetPalette);
    if (appPalette) {
        const QPalette ours = QApplication::palette();
        QApplication::setPalette(QPalette());
        platform = QApplication::palette();
        QApplication::setPalette(ours);
    }
    return platform.color(QPalette::Window).lightness() < platform.color(QPalette::WindowText).lightness();
}

bool PaletteColorScheme::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    const bool relevant = type == QEvent::ThemeChange ||
                          (type == QEvent::ApplicationPaletteChange && !m_probing &&
                           !QCoreApplication::testAttribute(Qt::AA_SetPalette));
    // Every window and widget receives these; one probe per event-loop turn is enough.
    if (relevant && !m_probing && !m_probeQueued) {
        m_probeQueued = true;
        QTimer::singleShot(0, this, [this] {
            m_probeQueued = false;
            probe();
        });
    }
    return SystemColorScheme::eventFilter(watched, event);
}

void PaletteColorScheme::probe()
{
    m_probing = true;
    const bool dark = readPlatformDark();
    m_probing = false;
    if (dark == m_dark)
        return;
    m_dark = dark;
    Q_EMIT changed(dark);
}

} // namespace fw
