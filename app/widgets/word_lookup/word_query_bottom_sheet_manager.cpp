/*
 * Opens a modal bottom sheet for a looked-up word over the current app window. The sheet widget
 * comes from a builder kept for the whole process, so setSheetKit() has to run before the first
 * request; until then a request only logs and records the word. The fire-and-forget entry starts
 * the awaitable one, which ends when the modal layer's task does.
 */
#include "widgets/word_lookup/word_query_bottom_sheet_manager.h"

#include "framework/app_window.h"
#include "framework/async.h"
#include "framework/modal_layer.h"
#include "utils/log_utils.h"
#include "widgets/word_lookup/word_query_sheet_palette.h"

namespace {
WordQueryBottomSheetManager::SheetKit &sheetKit()
{
    static WordQueryBottomSheetManager::SheetKit kit;
    return kit;
}
} // namespace

WordQueryBottomSheetManager &WordQueryBottomSheetManager::instance()
{
    static WordQueryBottomSheetManager manager;
    return manager;
}

void WordQueryBottomSheetManager::setSheetKit(SheetKit kit)
{
    sheetKit() = std::move(kit);
}

void WordQueryBottomSheetManager::openWordQueryBottomSheet(const QString &word)
{
    fw::fireAndForget(showWordQueryBottomSheet(word), QStringLiteral("WordQueryBottomSheetManager"));
}

QCoro::Task<> WordQueryBottomSheetManager::showWordQueryBottomSheet(QString word)
{
    LogUtils::printLog(QStringLiteral("WordQueryBottomSheetManager"), QStringLiteral("打开单词查询底部弹窗: ") + word);
    m_lastWord = word;
    fw::AppWindow *window = fw::AppWindow::current();
    const SheetKit &kit = sheetKit();
    if (!window || !kit.build)
        co_return;
    QWidget *sheet = kit.build(word);
    // The product is cut to whole pixels: at ratio 0.75 a window 801 high gives 600.
    sheet->setFixedHeight(int(window->height() * kit.heightRatio));
    // Held through a QPointer, so openSheet() gives null once the widget is destroyed.
    m_sheet = sheet;
    fw::ModalOptions options;
    options.style = fw::ModalOptions::Style::BottomSheet;
    options.maxHeightRatio = 1.0;
    options.barrierColor = WordQuerySheetPalette::barrier();
    QCoro::Task<std::optional<QVariant>> shown = window->modalLayer()->present(sheet, options);
    co_await std::move(shown);
}
