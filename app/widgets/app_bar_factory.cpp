/*
 * Builds an app bar by filling one fields struct and moving it into the bar's constructor. Each
 * builder sets only the fields its look needs and leaves the rest at the struct's defaults, so a
 * new field needs a default that suits all three looks.
 */
#include "widgets/app_bar_factory.h"

UnifiedAppBar *AppBarFactory::standard(const QString &title, QList<QWidget *> actions, QWidget *bottom,
                                       QWidget *leading, std::function<void()> onLeadingPressed)
{
    UnifiedAppBarFields f;
    f.title = title;
    f.style = AppBarStyle::standard;
    f.actions = std::move(actions);
    f.bottom = bottom;
    f.leading = leading;
    f.onLeadingPressed = std::move(onLeadingPressed);
    return new UnifiedAppBar(std::move(f));
}

UnifiedAppBar *AppBarFactory::simple(const QString &title)
{
    UnifiedAppBarFields f;
    f.title = title;
    f.style = AppBarStyle::simple;
    return new UnifiedAppBar(std::move(f));
}

UnifiedAppBar *AppBarFactory::home(std::function<void()> onLogoTap, std::function<void()> onAvatarTap)
{
    UnifiedAppBarFields f;
    f.title = QStringLiteral("Zorvik");
    f.style = AppBarStyle::home;
    f.hideBackButton = true;
    f.onLogoTap = std::move(onLogoTap);
    f.onAvatarTap = std::move(onAvatarTap);
    return new UnifiedAppBar(std::move(f));
}
