/*
 * Builds full-page message views: the empty state, the network error and the signed-out view. Each
 * stacks its parts in a column and passes it to viewsCentred, which makes it scrollable and
 * centres it. Buttons that lead to another page go through viewsOpen, while the retry button runs
 * the callback its caller supplies. The signed-out view also shows a picture drawn from vector
 * shapes. Text colours are worked out from the light or dark setting at the moment a view is
 * built.
 */
#include "modules/vocabulary/widgets/vocabulary_page_views.h"

#include "config/routes.h"
#include "design/design_tokens.h"
#include "design/icons.h"
#include "design/text_paint.h"
#include "framework/async.h"
#include "framework/navigator.h"
#include "modules/vocabulary/controllers/vocabulary_controller.h"
#include "modules/vocabulary/widgets/add_more_books_card.h"
#include "widgets/glyph_icon.h"
#include "widgets/learning/vocabulary_palette.h"
#include "widgets/learning/vocabulary_widget_kit.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace {
// Starts the navigation without waiting for it to finish, so a button's callback returns at once.
void viewsOpen(const QString &route)
{
    fw::fireAndForget(fw::Navigator::instance().toNamed(route), QStringLiteral("VocabularyPage.open"));
}

// The radius of 48 is half the tile's 96, which rounds the square into a circle. The fill is the
// icon's own tint at 0.12 opacity.
QWidget *viewsBadge(IconName icon, const QColor &tint)
{
    VocabularyPanel *badge = vocabularyIconTile(96, new GlyphIcon(icon, 44, tint));
    badge->setRadius(48);
    badge->setFill(vocabularyAlpha(tint, 0.12));
    return badge;
}

// Equal stretches above and below centre the content while there is room; once it is taller than
// the viewport they shrink to nothing and the area scrolls. The content ends up owned by the
// scroll area through the holder, while the scroll area itself has no parent until the caller
// places it.
QWidget *viewsCentred(QWidget *content)
{
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    auto *holder = new QWidget;
    auto *column = new QVBoxLayout(holder);
    column->addStretch(1);
    column->addWidget(content, 0, Qt::AlignHCenter);
    column->addStretch(1);
    scroll->setWidget(holder);
    // setWidget turns auto-fill on for its widget, so switching it off any earlier would have no
    // effect and the holder would paint over the page's background.
    holder->setAutoFillBackground(false);
    return scroll;
}
} // namespace

QWidget *VocabularyPageViews::buildEmptyStateView()
{
    const bool dark = DesignTokens::isDark();
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("emptyStateView"));
    content->setFixedWidth(340);
    auto *column = new QVBoxLayout(content);
    column->setSpacing(16);
    column->addWidget(viewsBadge(Icons::menu_book, DesignTokens::primary()), 0, Qt::AlignHCenter);
    column->addWidget(vocabularyLabel(QStringLiteral("还没有添加词书"), 20, DesignTokens::mainText(dark), QFont::Bold),
        0, Qt::AlignHCenter);
    QLabel *text = vocabularyLabel(
        QStringLiteral("开始您的俄语学习之旅吧！\n添加词书，制定学习计划"), 14, DesignTokens::secondaryText(dark));
    // Centres each of the two lines inside the label; the alignment given to addWidget places the
    // label as a whole.
    text->setAlignment(Qt::AlignCenter);
    column->addWidget(text, 0, Qt::AlignHCenter);
    VocabularyPanel *store
        = vocabularyButton(Icons::add, QStringLiteral("去词书商店"), true, [] { viewsOpen(Routes::vocabularyStore); });
    store->setObjectName(QStringLiteral("toStore"));
    store->setMinimumWidth(180);
    column->addWidget(store, 0, Qt::AlignHCenter);
    return viewsCentred(content);
}

QWidget *VocabularyPageViews::buildNetworkErrorView(const QString &message, std::function<void()> onRetry)
{
    const bool dark = DesignTokens::isDark();
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("networkErrorView"));
    content->setFixedWidth(340);
    auto *column = new QVBoxLayout(content);
    column->setSpacing(16);
    column->addWidget(viewsBadge(Icons::wifi_off, VocabularyPalette::orange()), 0, Qt::AlignHCenter);
    column->addWidget(vocabularyLabel(QStringLiteral("网络连接异常"), 20, DesignTokens::mainText(dark), QFont::Bold), 0,
        Qt::AlignHCenter);
    QLabel *text = vocabularyLabel(
        message.isEmpty() ? VocabularyController::kConnectionFailed : message, 14, DesignTokens::secondaryText(dark));
    text->setObjectName(QStringLiteral("networkErrorMessage"));
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    // The view's whole width and the height its lines need: an aligned item is given only its
    // size hint, which cut a wrapped message to part of its first line.
    column->addWidget(text);
    // onRetry is moved into the button and must not be used after this. The view does not change
    // itself on a retry; replacing it is left to the callback.
    VocabularyPanel *retry = vocabularyButton(Icons::refresh, QStringLiteral("重试"), true, std::move(onRetry));
    retry->setObjectName(QStringLiteral("retry"));
    retry->setMinimumWidth(140);
    column->addWidget(retry, 0, Qt::AlignHCenter);
    return viewsCentred(content);
}

// The signed-out illustration: an open book with a face, letters and stars, in a 200-unit
// design space scaled to the square.
class VocabularyUnloginView::_CuteBookPainter : public QWidget {
public:
    _CuteBookPainter(QColor primary, bool isDark) : m_primary(primary), m_dark(isDark) { setFixedSize(140, 140); }

protected:
    // Works in two coordinate systems: the two background circles are drawn in pixels, everything
    // after the scale call in the 200-unit space. At the fixed size of 140 the factor is 0.7, so
    // the design centre (100, 100) lands on pixel (70, 70). Later shapes cover earlier ones, so
    // the order of the calls matters.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const qreal side = qMin(width(), height());
        // Centres the square in the widget; at 140 by 140 both offsets are 0.
        p.translate((width() - side) / 2, (height() - side) / 2);
        const qreal r = side / 2;
        p.setPen(Qt::NoPen);
        p.setBrush(vocabularyAlpha(m_primary, 0.08));
        p.drawEllipse(QPointF(r, r), r, r);
        p.setBrush(vocabularyAlpha(m_primary, 0.12));
        p.drawEllipse(QPointF(r, r), r * 0.7, r * 0.7);
        p.scale(side / 200.0, side / 200.0);

        // Built once and used twice, first shifted down by 8 units as a shadow, then as the cover.
        // The pages are 6 units narrower on each side and inset by 4, which leaves a rim of the
        // cover visible around them.
        const QPainterPath cover = bookOutline(70, 100, 0);
        p.fillPath(cover.translated(0, 8), vocabularyAlpha(VocabularyPalette::black(), 0.15));
        p.fillPath(cover, VocabularyPalette::bookBlue(m_dark));
        p.fillPath(bookOutline(64, 100, 4), VocabularyPalette::pages(m_dark));
        // The fold: a faint band 8 units wide around the middle at x = 100, laid over the pages
        // but under the face.
        p.fillRect(QRectF(96, 68, 8, 72), vocabularyAlpha(VocabularyPalette::black(), 0.06));
        _drawFace(p);
        _drawDecorations(p);
    }

private:
    // Raised outer corners dipping to the middle on top, straight sides, a bottom curving down
    // to the middle.
    static QPainterPath bookOutline(qreal halfWidth, qreal centreX, qreal inset)
    {
        QPainterPath path;
        // The inset moves both edges inwards: 0 gives 62 to 138, 4 gives 66 to 134.
        const qreal top = 62 + inset, bottom = 138 - inset;
        path.moveTo(centreX - halfWidth, top);
        // y grows downwards, so top - 10 lifts the curve and top + 8 is the dip in the middle. For
        // the cover this runs from (30, 62) with control point (65, 52) to (100, 70).
        path.quadTo(centreX - halfWidth / 2, top - 10, centreX, top + 8);
        path.quadTo(centreX + halfWidth / 2, top - 10, centreX + halfWidth, top);
        path.lineTo(centreX + halfWidth, bottom);
        path.quadTo(centreX + halfWidth / 2, bottom - 8, centreX, bottom + 8);
        path.quadTo(centreX - halfWidth / 2, bottom - 8, centreX - halfWidth, bottom);
        path.closeSubpath();
        return path;
    }

    // The parts mirror each other around x = 100, the middle of the book: eyes at 80 and 120,
    // cheeks at 70 and 130. Moving one side means moving the other by the same amount.
    void _drawFace(QPainter &p) const
    {
        const QColor ink = VocabularyPalette::ink();
        p.setBrush(ink);
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(80, 96), 4, 4);
        p.drawEllipse(QPointF(120, 96), 4, 4);
        // With the ink brush still set, the rings would be filled and swallow the pupils.
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(ink, 2.5));
        p.drawEllipse(QPointF(80, 96), 11, 11);
        p.drawEllipse(QPointF(120, 96), 11, 11);
        // Joins the rings at their inner edges: 80 + 11 = 91 and 120 - 11 = 109.
        p.drawLine(QPointF(91, 96), QPointF(109, 96));
        p.setPen(Qt::NoPen);
        p.setBrush(vocabularyAlpha(VocabularyPalette::cheek(), 0.8));
        p.drawEllipse(QPointF(70, 114), 7, 4);
        p.drawEllipse(QPointF(130, 114), 7, 4);
        QPainterPath smile;
        smile.moveTo(92, 116);
        // A quadratic curve goes half the way to its control point, so the mouth dips to y = 120,
        // not 124.
        smile.quadTo(100, 124, 108, 116);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(ink, 2.5, Qt::SolidLine, Qt::RoundCap));
        p.drawPath(smile);
    }

    void _drawText(QPainter &p, const QString &text, QPointF at, qreal size, const QColor &colour) const
    {
        // Confines the shift, the tilt and the font to this letter; without the matching restore
        // the next decoration would be drawn tilted and in the wrong place.
        p.save();
        p.translate(at);
        // Letters lean away from the middle: x = 62 gives -15 degrees, x = 138 gives 15.
        p.rotate(at.x() > 100 ? 15 : -15);
        QFont font(QStringLiteral("Roboto"));
        // Measured in design units, so at the 0.7 scale a size of 20 appears as 14 pixels.
        font.setPixelSize(int(size));
        font.setBold(true);
        p.setFont(font);
        p.setPen(colour);
        // The box is centred on the origin, which translate has moved to the letter's position, so
        // the letter turns about its own centre.
        TextPaint::draw(p, QRectF(-20, -20, 40, 40), Qt::AlignCenter, text);
        p.restore();
    }

    static void _drawStar(QPainter &p, QPointF centre, qreal radius, const QColor &colour)
    {
        QPainterPath star;
        for (int i = 0; i < 5; ++i) {
            // Steps of 144 degrees are two fifths of a turn and visit every second tip: -90
            // (straight up), 54, 198, 342 and 486, which equals 126. Joining the tips in this
            // order gives the crossing lines of a five-pointed star.
            const qreal angle = (-90 + i * 144) * M_PI / 180.0;
            const QPointF point(centre.x() + radius * std::cos(angle), centre.y() + radius * std::sin(angle));
            if (i == 0)
                star.moveTo(point);
            else
                star.lineTo(point);
        }
        star.closeSubpath();
        // The outline crosses itself, and the default odd-even rule would leave the inner pentagon
        // empty.
        star.setFillRule(Qt::WindingFill);
        p.fillPath(star, colour);
    }

    // The cover spans x from 30 to 170 and starts near y = 62, so the letters and the first star
    // sit above it and the other two stars just beside it.
    void _drawDecorations(QPainter &p) const
    {
        _drawText(p, QStringLiteral("А"), QPointF(62, 40), 20, m_primary);
        _drawText(p, QStringLiteral("Я"), QPointF(138, 40), 16, vocabularyAlpha(m_primary, 0.7));
        _drawStar(p, QPointF(100, 30), 8, VocabularyPalette::star());
        _drawStar(p, QPointF(176, 84), 5, vocabularyAlpha(VocabularyPalette::star(), 0.6));
        _drawStar(p, QPointF(24, 96), 6, vocabularyAlpha(VocabularyPalette::star(), 0.8));
    }

    QColor m_primary;
    // Taken once by the constructor, so the picture keeps the theme it was built with.
    bool m_dark;
};

VocabularyUnloginView::VocabularyUnloginView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("VocabularyUnloginView"));
    const bool dark = DesignTokens::isDark();
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setSpacing(20);
    column->addWidget(new _CuteBookPainter(DesignTokens::primary(), dark), 0, Qt::AlignHCenter);
    auto *card = new VocabularyPanel;
    // The panel receives the colour functions themselves, whereas the labels below get colours
    // already worked out from dark.
    card->setFill(&DesignTokens::cardColor);
    card->setBorder(&DesignTokens::getThemeBorderColor);
    card->setRadius(20);
    // With the margins of 24 on both sides, 320 leaves 272 for the texts and the button.
    card->setFixedWidth(320);
    auto *cardColumn = new QVBoxLayout(card);
    cardColumn->setContentsMargins(24, 24, 24, 24);
    cardColumn->setSpacing(12);
    QLabel *title = vocabularyLabel(QStringLiteral("开启学习之旅"), 20, DesignTokens::mainText(dark), QFont::Bold);
    title->setAlignment(Qt::AlignCenter);
    cardColumn->addWidget(title);
    QLabel *text = vocabularyLabel(
        QStringLiteral("登录后即可创建专属学习计划\n记录每一个进步瞬间"), 14, DesignTokens::secondaryText(dark));
    text->setAlignment(Qt::AlignCenter);
    // The card keeps its width: a larger text scale wraps the lines instead of cutting them.
    text->setWordWrap(true);
    cardColumn->addWidget(text);
    VocabularyPanel *login
        = vocabularyButton(Icons::arrow_forward, QStringLiteral("立即登录"), true, [] { viewsOpen(Routes::login); });
    login->setObjectName(QStringLiteral("loginButton"));
    cardColumn->addWidget(login);
    // Centred between stretches: placed with an alignment, the card would keep the height of its
    // unwrapped texts.
    auto *cardRow = new QHBoxLayout;
    cardRow->addStretch(1);
    cardRow->addWidget(card);
    cardRow->addStretch(1);
    column->addLayout(cardRow);
    outer->addWidget(viewsCentred(content));
}
