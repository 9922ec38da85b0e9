/*
 * Paints an animated card with a dancing bear, music notes, a changing phrase and a close button,
 * and handles the mouse for that button. Two self-renewing timers drive it: one requests a repaint
 * every 16 ms, the other moves to the next phrase. Motion is not stored step by step: each paint
 * derives it from the time passed since m_startMs or the last phrase change. The painting order
 * matters, as the card comes first and the stage, phrase and footer are laid over it. Closing is
 * passed to the enclosing modal layer.
 */
#include "widgets/holiday/dancing_bear_dialog.h"

#include "design/app_font.h"

#include "design/app_icon.h"
#include "design/box_shadow.h"
#include "design/palette.h"
#include "design/text_paint.h"
#include "framework/clock.h"
#include "framework/log_sink.h"
#include "framework/modal_layer.h"
#include "widgets/holiday/dancing_bear_style.h"

#include <QEasingCurve>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

namespace {
constexpr int kDancingBearDialogSide = 24;
constexpr int kTopBottom = 32;
constexpr int kStage = 180;
constexpr int kStageGap = 32;
constexpr int kPhraseCard = 126;
constexpr int kFooterGap = 24;
constexpr int kFooter = 20;
constexpr int kDancingBearDialogClose = 36;
const QColor kCyanAccent(Palette::cyanA200);
const QColor kPinkAccent(Palette::pinkA200);
const QColor kYellowAccent(Palette::cssYellow);

// Clamps the opacity to 0–1 before it is set, so computed values may run slightly over.
QColor withAlpha(QColor c, qreal a)
{
    c.setAlphaF(float(std::clamp<qreal>(a, 0, 1)));
    return c;
}

QFont emojiFont(int px)
{
    return AppFont::emojiFont(px);
}

QFont textFont(int px, QFont::Weight weight, qreal letterSpacing = 0)
{
    QFont f;
    f.setPixelSize(px);
    f.setWeight(weight);
    if (letterSpacing > 0)
        f.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    return f;
}

// Draws a four-pointed star with the painter's current pen and brush. Each curve joins two tips
// and takes the centre as its control point, which bends the sides inwards. A size of 14 puts the
// tips 7 from the centre.
void sparkle(QPainter &p, QPointF centre, qreal size)
{
    const qreal r = size / 2;
    QPainterPath path;
    path.moveTo(centre.x(), centre.y() - r);
    path.quadTo(centre, QPointF(centre.x() + r, centre.y()));
    path.quadTo(centre, QPointF(centre.x(), centre.y() + r));
    path.quadTo(centre, QPointF(centre.x() - r, centre.y()));
    path.quadTo(centre, QPointF(centre.x(), centre.y() - r));
    p.drawPath(path);
}
} // namespace

DancingBearDialog::DancingBearDialog(QWidget *parent) : QWidget(parent), m_startMs(fw::Clock::instance().nowMs())
{
    setAttribute(Qt::WA_NoSystemBackground);
    schedulePhrase();
    scheduleFrame();
}

const QList<DancingBearDialog::Phrase> &DancingBearDialog::phrases()
{
    static const QList<Phrase> list{
        {QStringLiteral("Привет! Я танцующий медведь! 🐻"), QStringLiteral("你好！我是跳舞的狗熊！")},
        {QStringLiteral("Давай потанцуем вместе! 💃"), QStringLiteral("让我们一起跳舞吧！")},
        {QStringLiteral("Изучай русский каждый день! 📚"), QStringLiteral("每天学习俄语！")},
        {QStringLiteral("Ты молодец! Продолжай! 🌟"), QStringLiteral("你真棒！继续加油！")},
        {QStringLiteral("Русский язык прекрасен! ❤️"), QStringLiteral("俄语太美妙了！")},
        {QStringLiteral("До встречи! Учись с удовольствием! 👋"), QStringLiteral("再见！愉快地学习吧！")},
    };
    return list;
}

// A window of 450 gives 360. From 500 up to 599 the 80 % reaches the cap, so the width is 400
// there too.
int DancingBearDialog::widthFor(int windowWidth)
{
    return windowWidth >= 600 ? 400 : std::min(400, int(windowWidth * 0.8));
}

QSize DancingBearDialog::sizeHint() const
{
    // Until the dialog sits inside another window there is no width to measure, and 1280 stands
    // in, which gives the full 400.
    const int windowWidth = window() && window() != this ? window()->width() : 1280;
    // The parts add up to a height of 446. paintEvent places the sections from the same constants,
    // so a change to one moves both.
    return QSize(widthFor(windowWidth),
                 kTopBottom + kStage + kStageGap + kPhraseCard + kFooterGap + kFooter + kTopBottom);
}

QRectF DancingBearDialog::closeRect() const
{
    return QRectF(width() - 16 - kDancingBearDialogClose, 16, kDancingBearDialogClose, kDancingBearDialogClose);
}

// Arms a single shot that arms the next one, so phrases go on changing for as long as the dialog
// lives.
void DancingBearDialog::schedulePhrase()
{
    fw::Clock::instance().singleShot(phraseMs, this, [this] {
        // The outgoing index is saved before the new one is set, because paintPhrase fades between
        // the two. After index 5, (5 + 1) % 6 leads back to 0.
        m_previousPhrase = _phraseIndex;
        _phraseIndex = (_phraseIndex + 1) % int(phrases().size());
        m_phraseChangedMs = fw::Clock::instance().nowMs();
        update();
        schedulePhrase();
    });
}

// Asks for about 60 repaints a second. It changes no state; the paint code reads the clock itself.
void DancingBearDialog::scheduleFrame()
{
    fw::Clock::instance().singleShot(16, this, [this] {
        update();
        scheduleFrame();
    });
}

// Rises from 0 towards 1 and then jumps back to 0. With a period of 4000, 5000 ms after the start
// gives 1000 / 4000 = 0.25.
double DancingBearDialog::forward(qint64 periodMs) const
{
    const qint64 elapsed = fw::Clock::instance().nowMs() - m_startMs;
    return double(elapsed % periodMs) / double(periodMs);
}

double DancingBearDialog::pingPong(qint64 periodMs) const
{
    const qint64 elapsed = fw::Clock::instance().nowMs() - m_startMs;
    const double cycle = double(elapsed % (2 * periodMs)) / double(periodMs);
    // The second half of the cycle is mirrored. With a period of 600, 900 ms gives a cycle of 1.5
    // and so a result of 0.5 on the way down.
    return cycle <= 1 ? cycle : 2 - cycle;
}

void DancingBearDialog::closeDialog()
{
    // Climbs to the nearest enclosing modal layer, so the dialog may sit several widgets deep.
    // With no such layer, nothing happens.
    for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
        if (auto *layer = qobject_cast<fw::ModalLayer *>(w)) {
            layer->close(this);
            return;
        }
    }
}

void DancingBearDialog::mousePressEvent(QMouseEvent *event)
{
    // Only remembered here; the dialog closes on release, so sliding off the button first cancels
    // it.
    m_pressedClose = closeRect().contains(event->position());
    event->accept();
}

void DancingBearDialog::mouseReleaseEvent(QMouseEvent *event)
{
    const bool close = m_pressedClose && closeRect().contains(event->position());
    // Cleared before any return, so an old press cannot count for a later release.
    m_pressedClose = false;
    if (!close)
        return;
    // An exception must not leave a Qt event handler, so a failed close is logged instead.
    try {
        closeDialog();
    } catch (...) {
        fw::toolkitLog(QStringLiteral("DANCING BEAR CLOSE FAILED"), true);
    }
}

void DancingBearDialog::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    // Runs from 0 to 1 during the first 600 ms and then stays at 1, where the card rests at its
    // full size.
    const double entrance =
        std::clamp(double(fw::Clock::instance().nowMs() - m_startMs) / 600.0, 0.0, 1.0);
    // The elastic curve shoots past 1 and swings back before it settles, which gives the card its
    // bounce.
    QEasingCurve elastic(QEasingCurve::OutElastic);
    elastic.setPeriod(0.4);
    const double scale = elastic.valueForProgress(entrance);
    const QPointF centre = QRectF(rect()).center();
    // Moving the centre to the origin, scaling and moving back makes the card grow from its
    // middle. Everything painted below inherits this transform.
    p.translate(centre);
    p.scale(scale, scale);
    p.translate(-centre);

    // The half-pixel inset keeps the 1 px border inside the widget.
    const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QLinearGradient fill(card.topLeft(), card.bottomLeft());
    fill.setColorAt(0, QColor(DancingBearStyle::nightTop));
    fill.setColorAt(1, QColor(DancingBearStyle::nightBottom));
    p.setBrush(fill);
    p.setPen(QPen(withAlpha(Qt::white, 0.1), 1));
    p.drawRoundedRect(card, 32, 32);
    // The rim light: a faint highlight along the top edge.
    QLinearGradient rim(card.topLeft(), QPointF(card.left(), card.top() + 40));
    rim.setColorAt(0, withAlpha(Qt::white, 0.06));
    rim.setColorAt(1, withAlpha(Qt::white, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(rim);
    p.drawRoundedRect(card, 32, 32);

    const QRectF close = closeRect();
    p.setBrush(withAlpha(Qt::white, 0.1));
    p.drawEllipse(close);
    AppIcon::paint(p, Icons::close, QRectF(close.center() - QPointF(10, 10), QSizeF(20, 20)), withAlpha(Qt::white, 0.7));

    const qreal inner = width() - 2 * kDancingBearDialogSide;
    const QRectF stage(kDancingBearDialogSide, kTopBottom, inner, kStage);
    paintStage(p, stage);
    const QRectF phraseCard(kDancingBearDialogSide, stage.bottom() + kStageGap, inner, kPhraseCard);
    paintPhrase(p, phraseCard);
    paintFooter(p, QRectF(kDancingBearDialogSide, phraseCard.bottom() + kFooterGap, inner, kFooter));
}

void DancingBearDialog::paintStage(QPainter &p, const QRectF &stage) const
{
    // Spotlight at the bottom of the stage.
    const double pulse = 0.1 + 0.1 * pingPong(2000);
    const QRectF spot(stage.center().x() - 60, stage.bottom() - 40, 120, 40);
    BoxShadowPainter::paint(p, spot, 20, {BoxShadow{withAlpha(kCyanAccent, pulse), 30, QPointF(), 10}});
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(kCyanAccent, pulse));
    p.drawRoundedRect(spot, 20, 20);

    // The bear.
    const double t = pingPong(600);
    // Zero at both ends of t and 15 at t = 0.5, so the bear hops once in each 600 ms half of the
    // cycle.
    const double lift = 15 * std::sin(M_PI * t);
    // One value drives both tilt and squash. At t = 0.25 it is 0.05: a tilt of about 2.9 degrees,
    // 1.05 wide and 0.95 high. Past t = 0.5 the sign flips, so the bear leans the other way and
    // stretches.
    const double s = 0.05 * std::sin(2 * M_PI * t);
    const QPointF bearCentre(stage.center().x(), stage.center().y() - lift);
    p.save();
    p.translate(bearCentre);
    p.rotate(s * 180 / M_PI);
    p.scale(1 + s, 1 - s);
    const QRectF disc(-60, -60, 120, 120);
    BoxShadowPainter::paint(p, disc, 60, { BoxShadow{ withAlpha(QColor(Palette::gold), 0.35), 20, QPointF(0, 4), 0 } });
    p.setBrush(Qt::white);
    p.setPen(QPen(QColor(Palette::gold), 3));
    p.drawEllipse(disc);
    p.setFont(emojiFont(70));
    p.setPen(Qt::black);
    TextPaint::draw(p, disc, Qt::AlignCenter, QStringLiteral("🐻"));
    p.restore();

    // Music notes rising and fading twice per 4 s.
    const QString notes[3] = {QStringLiteral("🎵"), QStringLiteral("🎶"), QStringLiteral("🎼")};
    const QColor colours[3] = {kPinkAccent, kCyanAccent, kYellowAccent};
    const double r = forward(4000);
    for (int i = 0; i < 3; ++i) {
        // Offsets of 0.33 keep the notes about a third of a rise apart. At r = 0.4 the three stand
        // at 0.8, 0.13 and 0.46.
        const double m = std::fmod(2 * r + 0.33 * i, 1.0);
        // The notes start in columns 40 apart, sway up to 20 to either side and climb 100 in one
        // rise.
        const QPointF at(stage.center().x() + 20 * std::sin(2 * M_PI * m + i) + 40 * (i - 1),
                         stage.center().y() - 100 * m);
        p.save();
        // Each note is invisible and half its size at the top, which hides its jump back to the
        // start.
        p.setOpacity(1 - m);
        p.translate(at);
        p.scale(1 - 0.5 * m, 1 - 0.5 * m);
        QRadialGradient glow(QPointF(), 22);
        glow.setColorAt(0, withAlpha(colours[i], 0.5));
        glow.setColorAt(1, withAlpha(colours[i], 0));
        p.setPen(Qt::NoPen);
        p.setBrush(glow);
        p.drawEllipse(QPointF(), 22, 22);
        p.setFont(emojiFont(24));
        p.setPen(colours[i]);
        TextPaint::draw(p, QRectF(-20, -20, 40, 40), Qt::AlignCenter, notes[i]);
        p.restore();
    }
}

void DancingBearDialog::paintPhrase(QPainter &p, const QRectF &card) const
{
    p.setPen(QPen(withAlpha(Qt::white, 0.1), 1));
    p.setBrush(withAlpha(Qt::white, 0.1));
    p.drawRoundedRect(card, 20, 20);
    const QRectF area = card.adjusted(20, 20, -20, -20);
    p.save();
    // Holds the incoming phrase inside the card while it slides.
    p.setClipRect(card);
    // Before the first change m_phraseChangedMs is -1. Counting that as a finished fade shows the
    // opening phrase at once, with no outgoing one.
    const qint64 sinceChange = m_phraseChangedMs < 0 ? crossFadeMs : fw::Clock::instance().nowMs() - m_phraseChangedMs;
    const double k = std::clamp(double(sinceChange) / crossFadeMs, 0.0, 1.0);
    if (k < 1) {
        p.setOpacity(1 - k);
        paintPhraseText(p, area, phrases().at(m_previousPhrase));
    }
    p.setOpacity(k);
    // The new phrase slides up from a fifth of the area's height. That height is 126 - 40 = 86, so
    // it starts 17.2 lower and is 8.6 lower after 150 ms, when both phrases are at half opacity.
    paintPhraseText(p, area.translated(0, (1 - k) * 0.2 * area.height()), phrases().at(_phraseIndex));
    p.restore();
}

void DancingBearDialog::paintPhraseText(QPainter &p, const QRectF &area, const Phrase &phrase) const
{
    const QFont title = textFont(18, QFont::Bold, 0.5);
    // Room for two title lines is kept even when one is enough, so the translation stays in the
    // same place for every phrase. The 50.4 here, the gap of 8 and the pill of 26.2 make 84.6,
    // which fits the 86 available.
    const qreal titleHeight = 2 * 18 * 1.4;
    p.setFont(title);
    p.setPen(Qt::white);
    TextPaint::draw(p, QRectF(area.left(), area.top(), area.width(), titleHeight), Qt::AlignCenter | Qt::TextWordWrap,
               phrase.reroror);

    const QFont body = textFont(13, QFont::Normal);
    const qreal pillHeight = 13 * 1.4 + 8;
    // The 24 leaves 12 on either side of the text; the pill never grows wider than the area.
    const qreal pillWidth = std::min<qreal>(area.width(), QFontMetricsF(body).horizontalAdvance(phrase.chinese) + 24);
    const QRectF pill(area.center().x() - pillWidth / 2, area.top() + titleHeight + 8, pillWidth, pillHeight);
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(Qt::black, 0.2));
    p.drawRoundedRect(pill, pillHeight / 2, pillHeight / 2);
    p.setFont(body);
    p.setPen(withAlpha(Qt::white, 0.7));
    TextPaint::draw(p, pill, Qt::AlignCenter, phrase.chinese);
}

void DancingBearDialog::paintFooter(QPainter &p, const QRectF &row) const
{
    const QString label = QStringLiteral("ZUVUZOD UZOZIROR");
    const QFont font = textFont(12, QFont::DemiBold, 3);
    const qreal textWidth = QFontMetricsF(font).horizontalAdvance(label);
    // Star, gap, text, gap and star are measured as one run, so the whole row is centred. The text
    // starts 14 + 8 = 22 from its left edge.
    const qreal total = 14 + 8 + textWidth + 8 + 14;
    const qreal left = row.center().x() - total / 2;
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(Qt::white, 0.3));
    sparkle(p, QPointF(left + 7, row.center().y()), 14);
    sparkle(p, QPointF(left + total - 7, row.center().y()), 14);
    p.setFont(font);
    p.setPen(withAlpha(Qt::white, 0.4));
    // The 4 extra pixels leave slack for rounding in the measured width.
    TextPaint::draw(p, QRectF(left + 22, row.top(), textWidth + 4, row.height()), Qt::AlignLeft | Qt::AlignVCenter, label);
}
