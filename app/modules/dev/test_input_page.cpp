/*
 * Builds a column of caption, field and button under an app bar, and logs what is typed and
 * clicked. Colours that depend on dark mode are set in applyTheme(), which runs once at the end of
 * construction and again on each theme change. The button's style is set only once.
 */
#include "modules/dev/test_input_page.h"

#include "design/design_tokens.h"
#include "design/palette.h"
#include "design/theme_watch.h"
#include "utils/log_utils.h"
#include "widgets/app_bar_factory.h"

#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

TestInputPage::TestInputPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TestInputPage"));
    // Without this the page, as a child widget, would not paint the Window colour that
    // applyTheme() puts in its palette.
    setAutoFillBackground(true);
    // Lets a press on the empty page move the keyboard focus to the page itself.
    setFocusPolicy(Qt::ClickFocus);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(AppBarFactory::simple(QStringLiteral("测试输入")));

    auto *column = new QVBoxLayout;
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    m_caption = new QLabel(QStringLiteral("测试输入框"));
    QFont captionFont = m_caption->font();
    captionFont.setPixelSize(16);
    m_caption->setFont(captionFont);
    column->addWidget(m_caption, 0, Qt::AlignHCenter);

    m_field = new QLineEdit;
    m_field->setPlaceholderText(QStringLiteral("请输入内容"));
    m_field->setMinimumHeight(48);
    // textChanged also fires when code sets the text, not only on typing.
    connect(m_field, &QLineEdit::textChanged, this,
        [](const QString &text) { LogUtils::printLog(logTag, QStringLiteral("输入内容：") + text); });
    column->addWidget(m_field);

    m_submit = new QPushButton(QStringLiteral("提交"));
    m_submit->setCursor(Qt::PointingHandCursor);
    m_submit->setMinimumHeight(40);
    // The 20px radius is half the 40px minimum height, which gives fully round ends. darker(115)
    // divides the brightness value by 1.15, so 230 becomes 200 while pressed.
    m_submit->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: %3; border: none; border-radius: 20px;"
                       " padding: 0 24px; font-size: 14px; }"
                       "QPushButton:pressed { background: %2; }")
            .arg(DesignTokens::primary().name(), DesignTokens::primary().darker(115).name(), Palette::css(Qt::white)));
    connect(
        m_submit, &QPushButton::clicked, this, [] { LogUtils::printLog(logTag, QStringLiteral("提交按钮被点击")); });
    column->addWidget(m_submit, 0, Qt::AlignHCenter);
    // Takes the spare height, so the widgets stay at the top.
    column->addStretch(1);
    layout->addLayout(column, 1);
    // Must follow the creation of m_caption and m_field, as applyTheme() dereferences both.
    applyTheme();
    ThemeWatch::onThemeChanged(this, [this] { applyTheme(); });
}

void TestInputPage::applyTheme()
{
    const bool dark = DesignTokens::isDark();
    QPalette pal = palette();
    pal.setColor(QPalette::Window, DesignTokens::pageBackground(dark));
    setPalette(pal);
    QPalette captionPal = m_caption->palette();
    captionPal.setColor(QPalette::WindowText, DesignTokens::mainText(dark));
    m_caption->setPalette(captionPal);
    m_field->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid %1; border-radius: 4px; padding: 0 12px;"
                                          " font-size: 16px; background: transparent; color: %3; }"
                                          "QLineEdit:focus { border: 2px solid %2; }")
                               .arg(DesignTokens::secondaryText(dark).name(), DesignTokens::primary().name(),
                                   DesignTokens::mainText(dark).name()));
}

void TestInputPage::mousePressEvent(QMouseEvent *event)
{
    // Presses that no child took land here: the field gives up the focus (and an on-screen
    // keyboard closes with it).
    QWidget *focused = focusWidget();
    // focusWidget() may be null, or the page itself when the click has already moved the focus
    // here; only a focused descendant has to be cleared.
    if (focused && focused != this && isAncestorOf(focused))
        focused->clearFocus();
    QWidget::mousePressEvent(event);
}
