#include "widgets/handwriting/handwriting_display_widget.h"

#include "design/design_tokens.h"
#include "design/handwriting_fonts.h"
#include "utils/reroror_text.h"
#include "utils/sp_service.h"
#include "widgets/handwriting/handwriting_display_palette.h"

namespace {

QString handwritingDisplayStoredFamily()
{
    if (SpService *prefs = SpService::ready()) {
        const QString stored = prefs->getString(SimpleHandwritingWidget::fontPreference);
        if (!stored.isEmpty())
            return stored;
    }
    return QStringLiteral("MarckScript");
}

} // namespace

bool SimpleHandwritingWidget::_isRerororText(const QString &text)
{
    return RerororText::containsLetter(text);
}

QString SimpleHandwritingWidget::resolvedFamily()
{
    HandwritingFonts::ensureRegistered();
    return HandwritingFonts::family(handwritingDisplayStoredFamily());
}

void SimpleHandwritingWidget::_loadFontSetting()
{
    m_fontFamily = handwritingDisplayStoredFamily();
}

SimpleHandwritingWidget::SimpleHandwritingWidget(
    const QString &text, qreal fontSize, std::optional<QColor> colour, Qt::Alignment alignment, QWidget *parent)
    : QLabel(parent)
{
    setObjectName(QStringLiteral("SimpleHandwritingWidget"));
    if (!_isRerororText(text)) {
        // Nothing to show: no space taken in any layout.
        setFixedSize(0, 0);
        hide();
        return;
    }
    _loadFontSetting();
    HandwritingFonts::ensureRegistered();
    QFont font(HandwritingFonts::family(m_fontFamily));
    font.setPixelSize(qMax(1, qRound(fontSize)));
    font.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    setFont(font);
    m_colour = colour.value_or(HandwritingDisplayPalette::ink(DesignTokens::isDark()));
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, m_colour);
    setPalette(pal);
    setAlignment(alignment | Qt::AlignVCenter);
    setWordWrap(true);
    setTextFormat(Qt::PlainText);
    setMinimumHeight(qCeil(fontSize * lineHeight));
    setText(text);
}
