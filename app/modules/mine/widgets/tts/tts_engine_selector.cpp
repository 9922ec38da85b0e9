/*
 * Builds the panel from which the speech engine is picked and turns taps into callbacks. The
 * constructor walks the table from tiles(), makes one self-painting button per row and appends it
 * to m_tiles in the same order, which lets tile() find a button by index. Selection is fixed at
 * construction: each button gets its flag once and m_current has no setter, so showing another
 * engine as selected takes a new panel.
 */
#include "modules/mine/widgets/tts/tts_engine_selector.h"

#include "design/app_icon.h"
#include "design/design_tokens.h"
#include "design/palette.h"
#include "design/text_paint.h"
#include "framework/async.h"
#include "framework/container.h"
#include "global/services/tts/hybrid_tts_service.h"
#include "global/services/tts/tts_audio_player.h"
#include "widgets/settings/settings_text.h"
#include "widgets/wrap_row.h"

#include <QAbstractButton>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// Both edge variants share a glyph, and an engine without a case of its own, such as qwenTts, gets
// the equalizer.
IconName ttsEngineSelectorGlyphOf(TtsEngineType engine)
{
    switch (engine) {
    case TtsEngineType::edgeTts:
    case TtsEngineType::edgeTtsV2:
        return Icons::cloud;
    case TtsEngineType::sherpaOnnx:
        return Icons::bolt;
    default:
        return Icons::equalizer;
    }
}

class EngineTile : public QAbstractButton {
public:
    EngineTile(const TtsEngineSelector::Tile &tile, bool selected) : m_tile(tile), m_selected(selected)
    {
        // Narrower than its hint on a phone, so two tiles a line fit beside each other.
        setMinimumWidth(120);
        // Fixed vertically, so the height comes from sizeHint(), while the width may shrink from
        // the hinted 148 down to 120.
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        setCursor(Qt::PointingHandCursor);
        setText(tile.title);
    }
    bool selected() const { return m_selected; }
    // As high as its two lines need at the text scale, at least 64.
    QSize sizeHint() const override { return { 148, std::max(64, textHeight() + 16) }; }
    QSize minimumSizeHint() const override { return { 120, sizeHint().height() }; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool dark = DesignTokens::isDark();
        const QColor primary = DesignTokens::primary();
        p.setPen(m_selected ? QPen(primary, 1.5)
                            : QPen(dark ? Palette::withAlpha(Qt::white, 30) : Palette::withAlpha(Qt::black, 25), 1.0));
        p.setBrush(m_selected ? withOpacity(primary, 0.08)
                              : (dark ? Palette::withAlpha(Qt::white, 10) : Palette::withAlpha(Qt::white, 200)));
        // The pen is centred on the path, so a width of 1.5 reaches 0.75 outwards; the inset of 1
        // keeps the outline from being cut at the widget's edge.
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 12, 12);
        const QRectF icon(10, 16, 32, 32);
        p.setPen(Qt::NoPen);
        p.setBrush(withOpacity(primary, 0.12));
        p.drawRoundedRect(icon, 8, 8);
        AppIcon::paint(p, ttsEngineSelectorGlyphOf(m_tile.engine), icon.adjusted(7, 7, -7, -7), primary);
        const qreal left = icon.right() + 8;
        const QFont titleFont = settingsui::font(14, QFont::Bold);
        const QFont subtitleFont = settingsui::font(11);
        const QFontMetrics fm(titleFont);
        const qreal top = (height() - textHeight()) / 2.0;
        p.setFont(titleFont);
        p.setPen(settingsui::titleColour(dark));
        // The text starts at 50 (icon edge 42 plus 8). The 26 kept free on the right holds the
        // check mark: a gap of 4, the 16 wide icon and 6 to spare. A tile 148 wide leaves 148 - 50
        // - 26 = 72 for the title.
        const QRectF titleBox(left, top, width() - left - 26, fm.height());
        TextPaint::drawElided(p, titleBox, Qt::AlignLeft | Qt::AlignVCenter, m_tile.title);
        if (m_selected) {
            // The mark follows the title as drawn; an elided title counts with the width of its
            // box, so the mark stays inside the tile.
            const qreal titleWidth = std::min<qreal>(fm.horizontalAdvance(m_tile.title), titleBox.width());
            AppIcon::paint(p, Icons::check, QRectF(left + titleWidth + 4, titleBox.center().y() - 8, 16, 16), primary);
        }
        p.setFont(subtitleFont);
        p.setPen(settingsui::subtitleColour(dark));
        TextPaint::drawElided(p,
            QRectF(left, top + fm.height() + 2, width() - left - 8, QFontMetrics(subtitleFont).height()),
            Qt::AlignLeft | Qt::AlignVCenter, m_tile.subtitle);
    }

    void changeEvent(QEvent *event) override
    {
        // The size hint is measured from fonts, so the layout has to ask for it again after a font
        // change.
        if (event->type() == QEvent::FontChange)
            updateGeometry();
        QAbstractButton::changeEvent(event);
    }

private:
    // Must use the same fonts and gap as paintEvent(), or the text no longer sits centred. Lines
    // of 20 and 16 give 38, and sizeHint() raises 38 + 16 = 54 to 64; lines of 30 and 24 give 56
    // and a tile 72 high.
    int textHeight() const
    {
        return QFontMetrics(settingsui::font(14, QFont::Bold)).height() + 2
            + QFontMetrics(settingsui::font(11)).height();
    }

    TtsEngineSelector::Tile m_tile;
    bool m_selected;
};

} // namespace

const QList<TtsEngineSelector::Tile> &TtsEngineSelector::tiles()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const QList<Tile> list = {
        { TtsEngineType::edgeTts, QStringLiteral("云端"), QStringLiteral("语速较快（旧版）") },
        { TtsEngineType::edgeTtsV2, QStringLiteral("默认"), QStringLiteral("默认，更稳定") },
        { TtsEngineType::sherpaOnnx, QStringLiteral("离线"), QStringLiteral("离线真人无延迟") },
        { TtsEngineType::qwenTts, QStringLiteral("真人"), QStringLiteral("超拟人发音") },
    };
    return list;
}

TtsEngineSelector::TtsEngineSelector(TtsEngineType currentEngine, std::function<void(TtsEngineType)> onEngineChanged,
    std::function<void()> onOfflineEngineSelected, QWidget *parent)
    : QWidget(parent), m_current(currentEngine)
{
    const bool dark = DesignTokens::isDark();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(14, 12, 14, 14);
    column->setSpacing(10);
    // A QWidget subclass paints a style sheet background only with this attribute. The object name
    // ties the rule to the panel and keeps it off the child widgets.
    setAttribute(Qt::WA_StyledBackground);
    setObjectName(QStringLiteral("TtsEngineSelector"));
    setStyleSheet(
        QStringLiteral("#TtsEngineSelector { background: %1; border-radius: 16px; }")
            .arg(settingsui::css(dark ? Palette::withAlpha(Qt::white, 12) : Palette::withAlpha(Qt::white, 160))));
    column->addWidget(settingsui::label(QStringLiteral("🔧 发音引擎（发音不准可换引擎，推荐使用默认）"),
        settingsui::font(13, QFont::DemiBold), settingsui::titleColour(dark), nullptr, true));
    // A wrapping row: the tiles keep their width and follow one another, as many a line as fit.
    auto *row = new WrapRow(10, 10);
    for (const Tile &t : tiles()) {
        auto *tile = new EngineTile(t, t.engine == currentEngine);
        // The engine is reported first, even when it is already the current one, so tapping the
        // offline tile again also calls for the download prompt again. The prompt is not awaited:
        // onOfflineEngineSelected runs without waiting for it to finish.
        connect(tile, &QAbstractButton::clicked, this, [engine = t.engine, onEngineChanged, onOfflineEngineSelected] {
            if (onEngineChanged)
                onEngineChanged(engine);
            if (engine == TtsEngineType::sherpaOnnx) {
                if (auto *tts = fw::Container::instance().tryFind<HybridTtsService>())
                    fw::fireAndForget(tts->promptSherpaDownloadIfNeeded(), QStringLiteral("TtsEngineSelector"));
                if (onOfflineEngineSelected)
                    onOfflineEngineSelected();
            }
        });
        row->addWidget(tile);
        m_tiles.append(tile);
    }
    column->addWidget(row);
}

QAbstractButton *TtsEngineSelector::tile(TtsEngineType engine) const
{
    for (int i = 0; i < tiles().size(); ++i)
        if (tiles()[i].engine == engine)
            return m_tiles[i];
    return nullptr;
}

std::optional<TtsEngineType> TtsEngineSelector::selected() const
{
    // An engine without a tile gives nothing, in line with no tile being outlined for it.
    for (const Tile &t : tiles())
        if (t.engine == m_current)
            return m_current;
    return std::nullopt;
}
