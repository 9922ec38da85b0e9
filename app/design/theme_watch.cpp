#include "design/theme_watch.h"

#include "design/app_font.h"
#include "design/design_tokens.h"
#include "design/scaled_css.h"

#include <QApplication>
#include <QWidget>

namespace {

// Process-wide and never deleted: widgets subscribe before the services exist and may outlive
// a service that tests replace.
fw::ObservableNotifier *themeSignal()
{
    static auto *notifier = new fw::ObservableNotifier;
    return notifier;
}

fw::ObservableNotifier *textScaleSignal()
{
    static auto *notifier = new fw::ObservableNotifier;
    return notifier;
}

} // namespace

fw::Worker ThemeWatch::onThemeChanged(QObject *context, std::function<void()> fn)
{
    return fw::detail::listen(themeSignal(), context, std::move(fn));
}

void ThemeWatch::styled(QObject *context, std::function<void()> apply)
{
    apply();
    onThemeChanged(context, std::move(apply));
}

ThemeWatch::TokenColour ThemeWatch::textColourOf(const QColor &colour)
{
    const bool dark = DesignTokens::isDark();
    if (colour == DesignTokens::mainText(dark))
        return &DesignTokens::mainText;
    if (colour == DesignTokens::secondaryText(dark))
        return &DesignTokens::secondaryText;
    return [colour](bool) { return colour; };
}

namespace {

constexpr const char *kSheetListener = "themeStyleSheet";
// What the sheet watch last wrote, to tell its own sheet from one written over it.
constexpr const char *kFollowedSheet = "_themeWatchFollowedSheet";

// The listener of one styled property of a widget: a hidden child, so that styling the property
// again replaces the listener rather than adding one.
QObject *freshListener(QWidget *widget, const QString &name)
{
    delete widget->findChild<QObject *>(name, Qt::FindDirectChildrenOnly);
    auto *listener = new QObject(widget);
    listener->setObjectName(name);
    return listener;
}

} // namespace

void ThemeWatch::followColour(QWidget *widget, QPalette::ColorRole role, TokenColour colour)
{
    QObject *listener = freshListener(widget, QStringLiteral("themeColour%1").arg(int(role)));
    styled(listener, [widget, role, colour = std::move(colour)] {
        QPalette pal = widget->palette();
        pal.setColor(role, colour(DesignTokens::isDark()));
        widget->setPalette(pal);
    });
}

void ThemeWatch::followStyleSheet(QWidget *widget, std::function<QString(bool dark)> sheet)
{
    QObject *listener = freshListener(widget, QString::fromLatin1(kSheetListener));
    widget->setProperty(kFollowedSheet, QVariant());
    styled(listener, [widget, sheet = std::move(sheet)] {
        // Written over since the last theme: that sheet's writer has the last word.
        if (!followsStyleSheet(widget))
            return;
        const QString written = sheet(DesignTokens::isDark());
        widget->setProperty(kFollowedSheet, written);
        widget->setStyleSheet(written);
    });
}

bool ThemeWatch::followsStyleSheet(QWidget *widget)
{
    QObject *listener = widget->findChild<QObject *>(QString::fromLatin1(kSheetListener), Qt::FindDirectChildrenOnly);
    if (!listener)
        return false;
    const QVariant followed = widget->property(kFollowedSheet);
    if (!followed.isValid() || followed.toString() == ScaledCss::writtenSheet(widget))
        return true;
    listener->deleteLater();
    listener->setObjectName(QString());
    widget->setProperty(kFollowedSheet, QVariant());
    return false;
}

fw::Worker ThemeWatch::onTextScaleChanged(QObject *context, std::function<void()> fn)
{
    return fw::detail::listen(textScaleSignal(), context, std::move(fn));
}

const fw::ObservableNotifier *ThemeWatch::themeNotifier()
{
    return themeSignal();
}

const fw::ObservableNotifier *ThemeWatch::textScaleNotifier()
{
    return textScaleSignal();
}

void ThemeWatch::repolishStyledWidgets()
{
    const auto hasSheetAbove = [](const QWidget *w) {
        for (const QWidget *up = w->parentWidget(); up; up = up->parentWidget())
            if (!up->styleSheet().isEmpty())
                return true;
        return false;
    };
    // A sheet set again restyles its widget and everything under it, so the topmost do.
    QList<QWidget *> topmost;
    for (QWidget *w : QApplication::allWidgets())
        if (!w->styleSheet().isEmpty() && !hasSheetAbove(w))
            topmost << w;
    for (QWidget *w : topmost)
        w->setStyleSheet(w->styleSheet());
}

void ThemeWatch::notifyThemeChanged()
{
    themeSignal()->notify();
}

void ThemeWatch::notifyTextScaleChanged()
{
    // First: a listener that sets a font at the new scale must not find it scaled again.
    AppFont::followScale();
    textScaleSignal()->notify();
}
