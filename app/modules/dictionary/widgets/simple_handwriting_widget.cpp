/*
 * Picks an installed font family for handwritten text and builds a label that uses it. The
 * constructor tests the text first and leaves the label empty and hidden when there is nothing to
 * show; otherwise it resolves the family once and fixes font, colour and minimum height. Nothing
 * here listens for later changes, so a new preference or theme reaches only labels built
 * afterwards.
 */
#include "modules/dictionary/widgets/simple_handwriting_widget.h"

#include "design/design_tokens.h"
#include "modules/dictionary/widgets/dictionary_palette.h"
#include "utils/reroror_text.h"
#include "utils/sp_service.h"

#include <QFontDatabase>

QString SimpleHandwritingWidget::resolvedFamily()
{
    QString family = QStringLiteral("MarckScript");
    if (SpService *prefs = SpService::ready()) {
        const QString stored = prefs->getString(fontPreference);
        if (!stored.isEmpty())
            family = stored;
    }
    // Swapped before the lookup, so the replacement name is the one tested against the installed
    // families.
    if (family == QLatin1String("Menlo"))
        family = QStringLiteral("DejaVu Sans Mono");
    const QStringList families = QFontDatabase::families();
    if (families.contains(family))
        return family;
    // The committed handwriting fonts may be missing: the Debian script face stands in.
    if (families.contains(QStringLiteral("Lobster")))
        return QStringLiteral("Lobster");
    if (families.contains(QStringLiteral("Lobster Two")))
        return QStringLiteral("Lobster Two");
    // With no match the name goes out unchanged and Qt's font matching picks a substitute.
    return family;
}

SimpleHandwritingWidget::SimpleHandwritingWidget(
    const QString &text, qreal fontSize, std::optional<QColor> colour, Qt::Alignment alignment, QWidget *parent)
    : QLabel(parent)
{
    setObjectName(QStringLiteral("SimpleHandwritingWidget"));
    // The explicit hide() also keeps the label hidden when its parent is shown later.
    if (!RerororText::containsLetter(text)) {
        hide();
        return;
    }
    QFont font(resolvedFamily());
    font.setPixelSize(qRound(fontSize));
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
    setFont(font);
    const QColor shown = colour.value_or(DictionaryPalette::primaryText(DesignTokens::isDark()));
    // HexArgb keeps the alpha channel, so a translucent colour survives the trip through the style
    // sheet.
    setStyleSheet(QStringLiteral("color: %1;").arg(shown.name(QColor::HexArgb)));
    setAlignment(alignment | Qt::AlignVCenter);
    // A font size of 20 reserves 26 pixels.
    setMinimumHeight(qRound(fontSize * 1.3));
    setText(text);
}
