/*
 * Builds a labelled form field: a caption above a painted rounded box, whose row holds the
 * caller's content with optional widgets before and after it. Static helpers make a text input
 * that paints no background of its own, so the box shows through, and can limit it to digits.
 * Widgets passed in become children of the box, which then owns them.
 */
#include "widgets/account/auth_field_box.h"

#include "design/app_font.h"
#include "design/design_tokens.h"
#include "design/palette.h"
#include "design/theme_watch.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QValidator>

namespace {

// Paints only the background and border; the field's controls are its child widgets.
class RoundedBox : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool dark = DesignTokens::isDark();
        // Half a pixel inwards puts the one-pixel border on whole pixels and keeps it from being
        // cut at the widget's edge.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath shape;
        shape.addRoundedRect(box, 16, 16);
        p.fillPath(shape, dark ? Palette::withAlpha(Qt::white, 13) : QColor(Qt::white));
        p.setPen(QPen(DesignTokens::getThemeBorderColor(dark), 1));
        p.drawPath(shape);
    }
};

} // namespace

AuthFieldBox::AuthFieldBox(const QString &label, QWidget *content, int boxHeight, QWidget *parent) : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    m_label = new QLabel(label, this);
    QFont lf = m_label->font();
    lf.setBold(true);
    AppFont::setScaledFont(m_label, lf, 14);
    ThemeWatch::followColour(m_label, QPalette::WindowText, &DesignTokens::mainText);
    column->addWidget(m_label);

    m_box = new RoundedBox(this);
    m_box->setFixedHeight(boxHeight);
    m_row = new QHBoxLayout(m_box);
    m_row->setContentsMargins(16, 0, 8, 0);
    m_row->setSpacing(8);
    content->setParent(m_box);
    // The stretch of 1 gives the content the spare width, leaving icons and controls at their own
    // size.
    m_row->addWidget(content, 1);
    column->addWidget(m_box);
}

void AuthFieldBox::setLeading(QWidget *icon)
{
    icon->setParent(m_box);
    // Position 0 is before the content, also when trailing controls are already there.
    m_row->insertWidget(0, icon);
}

void AuthFieldBox::addTrailing(QWidget *control)
{
    control->setParent(m_box);
    // Appends, so several controls stand in the order they were added.
    m_row->addWidget(control);
}

QFont AuthFieldBox::inputFont()
{
    // Starts from the application's default font, as a static function has no widget to ask.
    QFont f;
    f.setPixelSize(AppFont::scaledPixels(15));
    return f;
}

QLineEdit *AuthFieldBox::makeInput(const QString &hint, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setFrame(false);
    edit->setPlaceholderText(hint);
    edit->setFont(inputFont());
    ThemeWatch::styled(edit, [edit] {
        const bool dark = DesignTokens::isDark();
        // Starts from the current palette, so roles other than these three keep their colours.
        QPalette pal = edit->palette();
        pal.setColor(QPalette::Text, DesignTokens::mainText(dark));
        pal.setColor(QPalette::PlaceholderText, withOpacity(DesignTokens::secondaryText(dark), 0.5));
        pal.setColor(QPalette::Base, Qt::transparent);
        edit->setPalette(pal);
    });
    edit->setStyleSheet(
        QStringLiteral("QLineEdit { background: transparent; border: none; lineedit-password-character: 8226; }"));
    return edit;
}

namespace {

/// Keeps the digits of whatever is typed or pasted and drops the rest (rather than refusing
/// the whole edit, as a plain pattern validator would).
class DigitsOnlyValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString &input, int &pos) const override
    {
        QString digits;
        int cursor = pos;
        for (int i = 0; i < input.size(); ++i) {
            const QChar ch = input.at(i);
            // A plain range test, because QChar::isDigit would also let through digits of other
            // scripts.
            if (ch >= QLatin1Char('0') && ch <= QLatin1Char('9'))
                digits += ch;
            else if (i < pos)
                --cursor;
        }
        input = digits;
        pos = std::max(0, cursor);
        // The text has been rewritten to digits, so no edit is refused. An empty text is
        // acceptable too; a required length has to be checked elsewhere.
        return Acceptable;
    }
};

} // namespace

void AuthFieldBox::admitDigitsOnly(QLineEdit *edit)
{
    // This only suggests a keyboard to the platform; the validator does the filtering.
    edit->setInputMethodHints(Qt::ImhDigitsOnly);
    // QLineEdit does not take ownership of a validator, so the edit is made its parent to free it.
    edit->setValidator(new DigitsOnlyValidator(edit));
}
