#include "widgets/learning/declension_widget.h"

#include "config/routes.h"
#include "design/app_font.h"
#include "design/app_icon.h"
#include "design/design_tokens.h"
#include "framework/async.h"
#include "framework/navigator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>

bool DeclensionWidget::analyses(const QString &word)
{
    static const QRegularExpression cyrillicWord(QStringLiteral("^[а-яА-ЯёЁ-]+$"));
    return word.contains(QRegularExpression(QStringLiteral("[а-яА-ЯёЁ]"))) && cyrillicWord.match(word).hasMatch();
}

DeclensionWidget::DeclensionWidget(QString word, QWidget *parent) : QWidget(parent), m_word(std::move(word))
{
    setObjectName(QStringLiteral("DeclensionWidget"));
    if (!analyses(m_word)) {
        setVisible(false);
        setFixedHeight(0);
        return;
    }
    const bool dark = DesignTokens::isDark();
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 4, 0, 4);
    auto *label = new QLabel(QStringLiteral("词形变化"), this);
    AppFont::setScaledFont(label, 15, QFont::DemiBold);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, DesignTokens::mainText(dark));
    label->setPalette(palette);
    row->addWidget(label, 1);
    auto *open = new QPushButton(QStringLiteral("查看变格与变位"), this);
    open->setObjectName(QStringLiteral("declensionOpen"));
    open->setIcon(AppIcon::icon(Icons::table_chart, DesignTokens::primary()));
    open->setCursor(Qt::PointingHandCursor);
    open->setFlat(true);
    AppFont::setScaledFont(open, 13);
    const QString target = m_word;
    connect(open, &QPushButton::clicked, this, [target] {
        fw::fireAndForget(
            fw::Navigator::instance().toNamed(Routes::declension, target), QStringLiteral("DeclensionWidget"));
    });
    row->addWidget(open);
}
