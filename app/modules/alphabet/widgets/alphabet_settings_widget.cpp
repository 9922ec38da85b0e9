/*
 * Builds the alphabet settings card, where each chip carries a value and the preference key of its
 * row. A tap runs choose(), which hands the value to the controller, or writes the preference
 * directly when there is none, and then bumps a counter. The bindings answer that with redraw(),
 * which asks current() for each chip's key and checks the chip whose value matches. The marked
 * chip therefore follows the stored setting and not the button's own toggling.
 */
#include "modules/alphabet/widgets/alphabet_settings_widget.h"

#include "design/app_font.h"
#include "design/design_tokens.h"
#include "design/icons.h"
#include "design/text_paint.h"
#include "design/theme_watch.h"
#include "framework/async.h"
#include "framework/container.h"
#include "modules/alphabet/alphabet_controller.h"
#include "utils/sp_service.h"
#include "widgets/glyph_icon.h"
#include "widgets/settings_card.h"
#include "widgets/settings_card_widget.h"
#include "widgets/settings_icon_tile.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

/// A small choice chip: filled with the primary colour while it is the current value.
class AlphabetOptionChip : public QAbstractButton {
public:
    AlphabetOptionChip(const QString &label, const QString &value) : m_value(value)
    {
        setText(label);
        setObjectName(QStringLiteral("alphabetOption_") + value);
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(30);
        // Measured in DemiBold, the weight of a checked chip, so the chip keeps its width when it
        // is selected. The 28 leaves 14 pixels at each side: a label 40 wide gives a minimum of
        // 68.
        setMinimumWidth(QFontMetrics(AppFont::font(13, QFont::DemiBold)).horizontalAdvance(label) + 28);
    }
    QString value() const { return m_value; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool dark = DesignTokens::isDark();
        QPainterPath path;
        // The half-pixel inset puts the 1-pixel outline on pixel centres, so it stays sharp and is
        // not cut at the edge. Radius 15 is half of the fixed height 30, which makes the ends
        // round; change both together.
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 15, 15);
        QColor grey = DesignTokens::secondaryText(dark);
        grey.setAlphaF(0.15);
        p.fillPath(path, isChecked() ? DesignTokens::primary() : grey);
        if (isChecked()) {
            p.setPen(QPen(DesignTokens::primary(), 1));
            p.drawPath(path);
        }
        p.setFont(AppFont::font(13, isChecked() ? QFont::DemiBold : QFont::Normal));
        p.setPen(isChecked() ? QColor(Qt::white) : DesignTokens::mainText(dark));
        TextPaint::draw(p, rect(), Qt::AlignCenter, text());
    }

private:
    QString m_value;
};

// Returns the fallback both when the preference service is not ready and when the stored text is
// empty, so callers get a usable value before anything was saved.
QString alphabetStoredOr(const QString &key, const QString &fallback)
{
    const SpService *sp = SpService::ready();
    const QString stored = sp ? sp->getString(key) : QString();
    return stored.isEmpty() ? fallback : stored;
}

} // namespace

/// The card's content: icon tile and title, then one row per setting with its two chips. Both
/// rows redraw when the controller's values or the redraw counter change.
class AlphabetSettingsWidget::_AlphabetSettingsTile : public QWidget {
public:
    // Title and rows must exist before redraw() runs, because it uses m_title without a null check
    // and walks the lists that row() fills.
    _AlphabetSettingsTile(QPointer<AlphabetController> controller) : m_controller(controller)
    {
        auto *v = new QVBoxLayout(this);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(12);
        auto *head = new QHBoxLayout;
        head->setSpacing(12);
        head->addWidget(SettingsCardWidget::buildIconContainer(Icons::abc));
        m_title = new QLabel(QStringLiteral("字母学习"));
        AppFont::setScaledFont(m_title, 16, QFont::DemiBold);
        head->addWidget(m_title, 1);
        v->addLayout(head);
        v->addLayout(row(Icons::volume_up, QStringLiteral("发音类型"), AlphabetController::pronunciationTypeKey,
            { { QStringLiteral("真人"), QStringLiteral("human") },
                { QStringLiteral("机器"), QStringLiteral("machine") } }));
        v->addLayout(row(Icons::font_download, QStringLiteral("手写字体"), AlphabetController::handwritingFontKey,
            { { QStringLiteral("Marck"), QStringLiteral("MarckScript") },
                { QStringLiteral("Great Vibes"), QStringLiteral("GreatVibes") } }));
        if (m_controller)
            fw::bindView(this, { m_controller->pronunciationType.notifier(), m_controller->handwritingFont.notifier() },
                [this] { redraw(); });
        // This binding is made with or without a controller. Without one it is the only thing that
        // redraws the chips after a tap.
        fw::bindView(this, { redrawCounter.notifier() }, [this] { redraw(); });
        ThemeWatch::onThemeChanged(this, [this] { redraw(); });
        redraw();
    }

    // Searches the chips of both rows by value alone and returns the first match, so a value must
    // be unique across the whole card, not just within its row.
    QAbstractButton *option(const QString &value) const
    {
        for (AlphabetOptionChip *chip : m_chips)
            if (chip->value() == value)
                return chip;
        return nullptr;
    }

    // The number itself has no meaning; only its change matters, as the signal to redraw.
    fw::Observable<int> redrawCounter{ 0 };

private:
    struct Choice {
        QString label;
        QString value;
    };

    // Builds one setting row and records its widgets in the member lists for redraw(). The
    // returned layout has no parent yet; the constructor's addLayout() takes it over.
    QHBoxLayout *row(IconName icon, const QString &label, const QString &key, QList<Choice> choices)
    {
        auto *h = new QHBoxLayout;
        h->setSpacing(8);
        auto *glyph = new GlyphIcon(icon, 18, DesignTokens::secondaryText(DesignTokens::isDark()));
        m_glyphs.append(glyph);
        h->addWidget(glyph);
        auto *text = new QLabel(label);
        AppFont::setScaledFont(text, 14);
        m_labels.append(text);
        h->addWidget(text, 1);
        for (const Choice &c : choices) {
            auto *chip = new AlphabetOptionChip(c.label, c.value);
            // Ties the chip to its setting: redraw() reads this property back to know which
            // current value to compare with.
            chip->setProperty("prefKey", key);
            // Key and value are captured by copy, since the parameters and the loop variable are
            // gone by the time of a click.
            connect(chip, &QAbstractButton::clicked, this, [this, key, value = c.value] { choose(key, value); });
            m_chips.append(chip);
            h->addWidget(chip);
        }
        return h;
    }

    // A key other than the pronunciation one is treated as the handwriting font, here and in
    // choose(), so a third setting needs a branch in both. With no controller and nothing stored,
    // the rows show "human" and "MarckScript".
    QString current(const QString &key) const
    {
        if (key == AlphabetController::pronunciationTypeKey)
            return m_controller ? m_controller->pronunciationType() : alphabetStoredOr(key, QStringLiteral("human"));
        return m_controller ? m_controller->handwritingFont() : alphabetStoredOr(key, QStringLiteral("MarckScript"));
    }

    void choose(const QString &key, const QString &value)
    {
        if (m_controller) {
            if (key == AlphabetController::pronunciationTypeKey)
                m_controller->setPronunciationType(value);
            else
                m_controller->setHandwritingFont(value);
        } else if (SpService *sp = SpService::ready()) {
            fw::fireAndForget(sp->setString(key, value), QStringLiteral("AlphabetSettingsWidget"));
        }
        // The click has already flipped the checkable button, so tapping the current chip unchecks
        // it although the setting stays the same. The counter gets a new value on each tap, which
        // makes redraw() put the marks right in that case too.
        redrawCounter.set(redrawCounter() + 1);
    }

    void redraw()
    {
        const bool dark = DesignTokens::isDark();
        for (QLabel *l : m_labels + QList<QLabel *>{ m_title }) {
            QPalette pal = l->palette();
            pal.setColor(QPalette::WindowText, DesignTokens::mainText(dark));
            l->setPalette(pal);
        }
        for (GlyphIcon *g : m_glyphs)
            g->setColour(DesignTokens::secondaryText(dark));
        for (AlphabetOptionChip *chip : m_chips) {
            // At most one chip per row ends up checked, as the values in a row differ. A stored
            // value that no chip carries leaves the row without a mark.
            chip->setChecked(current(chip->property("prefKey").toString()) == chip->value());
            // Repaints even when the checked state is unchanged, because the chip's colours also
            // depend on the theme.
            chip->update();
        }
    }

    // Becomes null if the controller is destroyed first; current() and choose() then work on the
    // preferences.
    QPointer<AlphabetController> m_controller;
    QLabel *m_title = nullptr;
    QList<QLabel *> m_labels;
    QList<GlyphIcon *> m_glyphs;
    QList<AlphabetOptionChip *> m_chips;
};

AlphabetSettingsWidget::AlphabetSettingsWidget(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("AlphabetSettingsWidget"));
    // Looked up once, here, before the tile is built from it. A controller registered later is not
    // picked up by this widget.
    m_controller = fw::Container::instance().tryFind<AlphabetController>();
    m_tile = new _AlphabetSettingsTile(m_controller);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(SettingsCardWidget::buildCard(m_tile));
}

QAbstractButton *AlphabetSettingsWidget::option(const QString &value) const
{
    return m_tile->option(value);
}
