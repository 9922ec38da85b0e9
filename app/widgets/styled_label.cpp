#include "widgets/styled_label.h"

#include "widgets/wrap_label.h"

#include <QLabel>

QLabel *styledLabel(const QString &text, int px, bool bold, const QColor &colour)
{
    auto *l = new WrapLabel(text);
    QFont f = l->font();
    f.setPixelSize(px);
    f.setBold(bold);
    l->setFont(f);
    l->setWordWrap(true);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, colour);
    l->setPalette(pal);
    return l;
}
