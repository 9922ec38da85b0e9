// The signed-in user's card: its gender chip reads on the card's dark glass for every gender.
#include "support/app_harness.h"

#include "modules/mine/views/user_profile_card.h"

#include <QHBoxLayout>
#include <QLabel>

#include <cmath>

namespace {

// Relative luminance as WCAG defines it: each sRGB channel is made linear, then weighted by how
// bright the eye finds it. Black gives 0 and white gives 1. Alpha is not read, so a translucent
// colour has to be blended before it comes here.
qreal luminance(const QColor &c)
{
    const auto channel = [](qreal v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

// Sorting the two luminances makes the argument order irrelevant. The 0.05 terms keep the division
// finite on black: white on black is 1.05 / 0.05 = 21, and two equal colours give 1.
qreal contrast(const QColor &a, const QColor &b)
{
    const qreal la = luminance(a);
    const qreal lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

class UserProfileCardTest : public testsupport::AppHarness {
protected:
    void SetUp() override
    {
        // The data root is switched before the services start, so that they open on the fresh one.
        useFreshDataRoot();
        startServices();
        quietUi();
    }
};

TEST_F(UserProfileCardTest, TheGenderChipReadsOnTheCardForEveryGender)
{
    struct Case {
        UserGender gender;
        const char *label;
    };
    const Case cases[] = { { UserGender::male, "男" }, { UserGender::female, "女" }, { UserGender::unknown, "未设置" },
        { UserGender::other, "其他" } };
    for (const bool dark : { false, true }) {
        setDark(dark);
        for (const int width : { 700, 1400 }) {
            showBareWindow(QSize(width, 600));
            auto *host = new QWidget(window.get());
            host->setGeometry(window->rect());
            auto *column = new QVBoxLayout(host);
            column->setContentsMargins(32, 32, 32, 32);
            QList<UserProfileCard *> cards;
            for (const Case &c : cases) {
                UserProfile profile;
                profile.id = QStringLiteral("u-4242");
                profile.username = QStringLiteral("学习者");
                profile.gender = c.gender;
                // The layout hands the card to `host`, which the window owns. The pointers in
                // `cards` therefore hold only until `window.reset()` at the end of the pass.
                auto *card = new UserProfileCard(profile, {});
                column->addWidget(card);
                cards << card;
            }
            host->show();
            // Geometry is measured below, so the layout has to settle first.
            testsupport::spinEvents(20);
            for (int i = 0; i < int(std::size(cases)); ++i) {
                const Case &c = cases[i];
                SCOPED_TRACE(
                    QStringLiteral("%1 %2 %3").arg(QString::fromUtf8(c.label)).arg(width).arg(dark).toStdString());
                QLabel *label = cards[i]->genderLabel();
                ASSERT_NE(label, nullptr);
                EXPECT_EQ(label->text(), QString::fromUtf8(c.label));
                QWidget *chip = label->parentWidget();
                const QRect inCard(chip->mapTo(cards[i], QPoint()), chip->size());
                EXPECT_TRUE(cards[i]->rect().contains(inCard)) << "the chip lies inside its card";
                // What the chip shows under its text, against the text's colour.
                const QImage look = window->grab(QRect(chip->mapTo(window.get(), QPoint()), chip->size())).toImage();
                // Four pixels in from the right edge at mid-height samples the chip's padding
                // rather than a glyph. Taken from the grabbed window, the pixel already includes
                // whatever shows through the chip.
                const QColor fill = look.pixelColor(look.width() - 4, look.height() / 2);
                // A style sheet colour reaches the palette only once the label is polished.
                label->ensurePolished();
                const QColor ink = label->palette().color(label->foregroundRole());
                // 4.5 is the WCAG AA minimum for text of normal size.
                EXPECT_GE(contrast(ink, fill), 4.5) << ink.name().toStdString() << " on " << fill.name().toStdString();
            }
            screenshot(
                QStringLiteral("mine"), QStringLiteral("gender_chips_%1_%2").arg(width).arg(dark ? "dark" : "light"));
            window.reset();
        }
    }
}

} // namespace
