/*
 * Builds a wrapping label, leaving its scaled size to AppFont and its text colour to ThemeWatch.
 */
#include "widgets/styled_label.h"

#include "design/app_font.h"
#include "design/theme_watch.h"
#include "widgets/wrap_label.h"

#include <QLabel>

QLabel *styledLabel(const QString &text, int px, bool bold, const QColor &colour)
{
    auto *l = new WrapLabel(text);
    // Starting from the label's own font keeps its family.
    QFont f = l->font();
    f.setBold(bold);
    AppFont::setScaledFont(l, f, px);
    l->setWordWrap(true);
    ThemeWatch::followColour(l, QPalette::WindowText, ThemeWatch::textColourOf(colour));
    return l;
}
