#include "modules/word_actions/word_pronunciation_tab.h"

#include "design/app_font.h"
#include "design/design_tokens.h"

#include <QLabel>
#include <QVBoxLayout>

WordPronunciationTab::WordPronunciationTab(QString wordId, QString word, QWidget *parent)
    : QWidget(parent), m_wordId(std::move(wordId))
{
    setObjectName(QStringLiteral("WordPronunciationTab"));
    auto *column = new QVBoxLayout(this);
    auto *title = new QLabel(word + QStringLiteral(" · 用户发音"));
    AppFont::setScaledFont(title, 16, QFont::Bold);
    column->addWidget(title);
    auto *empty = new QLabel(QStringLiteral("暂无录音"));
    AppFont::setScaledFont(empty, 14);
    column->addWidget(empty, 1, Qt::AlignCenter);
}
