#include "modules/word_notes/word_note_widget.h"

#include "design/app_font.h"
#include "design/design_tokens.h"
#include "framework/container.h"
#include "framework/observable.h"
#include "modules/mine/settings/controllers/study_settings_controller.h"

#include <QLabel>
#include <QVBoxLayout>

WordNoteWidget::WordNoteWidget(QString wordId, QString word, bool showCreate, int spacing, QWidget *parent)
    : QWidget(parent), m_wordId(std::move(wordId))
{
    setObjectName(QStringLiteral("WordNoteWidget"));
    const bool dark = DesignTokens::isDark();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, spacing, 0, 0);
    column->setSpacing(6);
    auto *title = new QLabel(QStringLiteral("我的笔记"), this);
    AppFont::setScaledFont(title, 15, QFont::DemiBold);
    QPalette titlePalette = title->palette();
    titlePalette.setColor(QPalette::WindowText, DesignTokens::mainText(dark));
    title->setPalette(titlePalette);
    column->addWidget(title);
    auto *empty
        = new QLabel(showCreate ? QStringLiteral("「%1」还没有笔记").arg(word) : QStringLiteral("暂无笔记"), this);
    empty->setObjectName(QStringLiteral("noteEmpty"));
    empty->setWordWrap(true);
    AppFont::setScaledFont(empty, 13);
    QPalette emptyPalette = empty->palette();
    emptyPalette.setColor(QPalette::WindowText, DesignTokens::secondaryText(dark));
    empty->setPalette(emptyPalette);
    column->addWidget(empty);
    setVisible(isEnabled());
    if (auto *settings = fw::Container::instance().tryFind<StudySettingsController>())
        settings->isWordNoteEnabled.subscribe(this, [this](bool on) { setVisible(on); });
}

bool WordNoteWidget::isEnabled()
{
    auto *settings = fw::Container::instance().tryFind<StudySettingsController>();
    return !settings || settings->isWordNoteEnabled();
}
