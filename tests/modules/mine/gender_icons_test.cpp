/*
 * Maps a list of gender icons to their entries in the icon table and renders them, checking names,
 * uniqueness and visible pixels. The last lines cover the way in from stored text, through the
 * string parser and then the icon lookup.
 */
#include "design/app_icon.h"
#include "modules/mine/services/gender_icons.h"

#include <gtest/gtest.h>

#include <QImage>

// Each icon a gender option can name is drawn from the icon table under its Material name, and
// distinct options keep distinct pictures.
TEST(GenderIcons, EveryOptionIconIsAnIconOfTheTable)
{
    // The list is kept by hand, because C++ cannot enumerate an enum: a new option is tested only
    // once it is added here.
    const GenderIcon all[] = {
        GenderIcon::female,
        GenderIcon::male,
        GenderIcon::transgender,
        GenderIcon::person,
        GenderIcon::face,
        GenderIcon::childCare,
        GenderIcon::elderly,
        GenderIcon::helpOutline,
        GenderIcon::rocketLaunch,
        GenderIcon::psychology,
        GenderIcon::localFireDepartment,
        GenderIcon::pets,
        GenderIcon::musicNote,
        GenderIcon::forest,
        GenderIcon::security,
        GenderIcon::favorite,
        GenderIcon::star,
        GenderIcon::work,
        GenderIcon::school,
        GenderIcon::palette,
        GenderIcon::sportsEsports,
    };
    QList<IconName> seen;
    for (const GenderIcon g : all) {
        const IconName icon = GenderIcons::icon(g);
        EXPECT_EQ(icon.toString(), GenderIcons::materialName(g));
        EXPECT_FALSE(seen.contains(icon)) << icon;
        seen.append(icon);
        const QImage image = AppIcon::pixmap(icon, 24, Qt::black).toImage();
        // Counts pixels that are more than half opaque, so a blank picture or a faint trace of one
        // fails even when the name lookup succeeds.
        int ink = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                ink += qAlpha(image.pixel(x, y)) > 127;
        EXPECT_GE(ink, 16) << icon;
    }
    EXPECT_EQ(GenderIcons::icon(GenderIcons::fromString(QStringLiteral("mdi-gender-female"))), Icons::female);
    // An unknown name falls back to the person icon instead of failing.
    EXPECT_EQ(GenderIcons::icon(GenderIcons::fromString(QStringLiteral("dragon"))), Icons::person);
}
