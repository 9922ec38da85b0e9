/*
 * Opens a WordQueryBottomSheet as a modal bottom sheet in the current app window and keeps a
 * guarded pointer to the newest one.
 */
#include "modules/word_actions/word_query_bottom_sheet_manager.h"

#include "framework/app_window.h"
#include "framework/async.h"
#include "framework/modal_layer.h"
#include "modules/word_actions/word_query_bottom_sheet.h"
#include "modules/word_actions/word_query_sheet_palette.h"
#include "utils/log_utils.h"

WordQueryBottomSheetManager &WordQueryBottomSheetManager::instance()
{
    static WordQueryBottomSheetManager manager;
    return manager;
}

WordQueryBottomSheet *WordQueryBottomSheetManager::openSheet() const
{
    // m_sheet is a QPointer, so this turns null by itself once the sheet has been deleted.
    return qobject_cast<WordQueryBottomSheet *>(m_sheet.data());
}

void WordQueryBottomSheetManager::openWordQueryBottomSheet(const QString &word)
{
    fw::fireAndForget(showWordQueryBottomSheet(word), QStringLiteral("WordQueryBottomSheetManager"));
}

QCoro::Task<> WordQueryBottomSheetManager::showWordQueryBottomSheet(QString word)
{
    LogUtils::printLog(QStringLiteral("WordQueryBottomSheetManager"), QStringLiteral("打开单词查询底部弹窗: ") + word);
    // Stored before the window test, so lastWord changes even when no sheet can be shown.
    m_lastWord = word;
    fw::AppWindow *window = fw::AppWindow::current();
    if (!window)
        co_return;
    auto *sheet = new WordQueryBottomSheet(word);
    // Worked out once, at opening: a window 800 high gives a sheet of 800 * 0.75 = 600.
    sheet->setFixedHeight(int(window->height() * WordQueryBottomSheet::heightRatio));
    m_sheet = sheet;
    fw::ModalOptions options;
    options.style = fw::ModalOptions::Style::BottomSheet;
    options.maxHeightRatio = 1.0;
    options.barrierColor = WordQuerySheetPalette::barrier();
    QCoro::Task<std::optional<QVariant>> shown = window->modalLayer()->present(sheet, options);
    co_await std::move(shown);
}
