#include "modules/word_actions/word_query_bottom_sheet_manager.h"

#include "design/app_font.h"
#include "design/design_tokens.h"
#include "framework/app_window.h"
#include "framework/async.h"
#include "framework/modal_layer.h"

#include <QLabel>
#include <QVBoxLayout>

WordQueryBottomSheetManager &WordQueryBottomSheetManager::instance()
{
    static WordQueryBottomSheetManager manager;
    return manager;
}

void WordQueryBottomSheetManager::openWordQueryBottomSheet(const QString &word)
{
    m_lastWord = word;
    fw::AppWindow *window = fw::AppWindow::current();
    if (!window)
        return;
    auto *sheet = new QWidget;
    sheet->setObjectName(QStringLiteral("wordQuerySheet"));
    sheet->setAutoFillBackground(true);
    QPalette palette = sheet->palette();
    palette.setColor(QPalette::Window, DesignTokens::cardColor(DesignTokens::isDark()));
    palette.setColor(QPalette::WindowText, DesignTokens::mainText(DesignTokens::isDark()));
    sheet->setPalette(palette);
    auto *column = new QVBoxLayout(sheet);
    column->setContentsMargins(24, 24, 24, 24);
    auto *title = new QLabel(word);
    AppFont::setScaledFont(title, 22, QFont::Bold);
    column->addWidget(title);
    column->addStretch(1);
    sheet->setMinimumHeight(240);
    fw::ModalOptions options;
    options.style = fw::ModalOptions::Style::BottomSheet;
    fw::fireAndForget(window->modalLayer()->present(sheet, options), QStringLiteral("WordQueryBottomSheetManager"));
}
