/*
 * Builds the batch input column and turns its text into a results page. The text itself is held by
 * the shared controller: typing is copied into it, and a change made there is copied back into the
 * field. A tap on the start panel reads the controller's copy rather than the widget, checks it,
 * cuts it to the limit and pushes the results page with plain copies of the book's id, title and
 * the kept lines. The controller is watched through a QPointer, so the widget still builds when it
 * is null or goes away first.
 */
#include "modules/custom_wordbook/views/batch_input_area.h"

#include "design/app_font.h"
#include "design/design_tokens.h"
#include "design/divider_line.h"
#include "design/icons.h"
#include "framework/async.h"
#include "framework/navigator.h"
#include "modules/custom_wordbook/batch_search_results_page.h"
#include "modules/custom_wordbook/custom_wordbook_controller.h"
#include "modules/custom_wordbook/custom_wordbook_palette.h"
#include "utils/toast_utils.h"
#include "widgets/glyph_icon.h"
#include "widgets/learning/vocabulary_widget_kit.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QVBoxLayout>

BatchInputArea::BatchInputArea(
    CustomWordbookController *controller, CustomWordbook book, bool isTablet, QWidget *parent)
    : QWidget(parent), m_controller(controller), m_book(std::move(book))
{
    setObjectName(QStringLiteral("BatchInputArea"));
    // Read once: the colours below are written into panels, labels and a style sheet at
    // construction, and nothing here repaints them when the theme changes.
    const bool dark = DesignTokens::isDark();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 8, 16, 8);
    column->setSpacing(12);

    auto *guide = new VocabularyPanel;
    guide->setRadius(16);
    guide->setFill(CustomWordbookPalette::tint(DesignTokens::primary(), dark ? 0.14 : 0.07));
    guide->setBorder(CustomWordbookPalette::tint(DesignTokens::primary(), 0.2));
    auto *guideColumn = new QVBoxLayout(guide);
    guideColumn->setContentsMargins(16, 14, 16, 14);
    auto *guideHead = new QHBoxLayout;
    guideHead->addWidget(new GlyphIcon(Icons::lightbulb, 18, DesignTokens::primary()));
    guideHead->addWidget(vocabularyLabel(QStringLiteral("批量输入指南"), 15, DesignTokens::primary(), QFont::Bold));
    guideHead->addStretch(1);
    guideColumn->addLayout(guideHead);
    QLabel *guideText
        = vocabularyLabel(QStringLiteral("每行输入一个俄语单词或中文词汇。我们将自动为您匹配最准确的翻译和释义。"), 13,
            DesignTokens::secondaryText(dark));
    guideText->setWordWrap(true);
    guideColumn->addWidget(guideText);
    column->addWidget(guide);

    // The controller's text goes in before textChanged is connected, so restoring an earlier input
    // does not count as an edit.
    m_input = new QPlainTextEdit(m_controller ? m_controller->batchInputController() : QString());
    m_input->setObjectName(QStringLiteral("batchInput"));
    m_input->setPlaceholderText(QStringLiteral("例如：\nпривет\nспасибо\n俄语"));
    AppFont::setScaledFont(m_input, isTablet ? 16 : 15);
    // Measured after the scaled font is set, so the limits follow it. With a line spacing of 20
    // pixels the field is 20 * 5 + 28 = 128 to 20 * 8 + 28 = 188 pixels high; longer input scrolls
    // inside it.
    const int line = QFontMetrics(m_input->font()).lineSpacing();
    m_input->setMinimumHeight(line * 5 + 28);
    m_input->setMaximumHeight(line * 8 + 28);
    m_input->setStyleSheet(QStringLiteral(
        "QPlainTextEdit { background: %1; color: %2; border: 1px solid %3; border-radius: 14px; padding: 10px; }")
                               .arg(DesignTokens::cardColor(dark).name(QColor::HexArgb),
                                   DesignTokens::mainText(dark).name(QColor::HexArgb), DividerLine::css(dark)));
    QPointer<CustomWordbookController> c = m_controller;
    // Widget to controller. The comparison ends the round trip: text that has just come from the
    // controller is equal and is not set again.
    connect(m_input, &QPlainTextEdit::textChanged, this, [this, c] {
        if (c && c->batchInputController() != m_input->toPlainText())
            c->batchInputController.set(m_input->toPlainText());
    });
    if (c)
        fw::bindView(this, { c->batchInputController.notifier() }, [this, c] {
            // Controller to widget, for changes made elsewhere. While the user types both sides
            // are already equal; without this test setPlainText would run on each key, moving the
            // cursor to the start and dropping the undo history.
            if (c && c->batchInputController() != m_input->toPlainText())
                m_input->setPlainText(c->batchInputController());
        });
    column->addWidget(m_input);

    auto *note = new QHBoxLayout;
    note->addStretch(1);
    note->addWidget(new GlyphIcon(Icons::lightbulb_outline, 14, DesignTokens::secondaryText(dark)));
    note->addWidget(vocabularyLabel(QStringLiteral("单次最多支持 50 个"), 12, DesignTokens::secondaryText(dark)));
    column->addLayout(note);

    auto *start = new VocabularyPanel;
    start->setObjectName(QStringLiteral("startBatch"));
    start->setFixedHeight(54);
    start->setRadius(16);
    start->setGradient({ DesignTokens::primary(), DesignTokens::secondary() });
    start->setCursor(Qt::PointingHandCursor);
    auto *startRow = new QHBoxLayout(start);
    startRow->setAlignment(Qt::AlignCenter);
    startRow->addWidget(new GlyphIcon(Icons::rocket_launch, 20, CustomWordbookPalette::onFill()));
    startRow->addWidget(
        vocabularyLabel(QStringLiteral("开始批量检索"), 16, CustomWordbookPalette::onFill(), QFont::Bold));
    start->setOnTap([this] { _handleBatchSearch(); });
    column->addWidget(start);
}

// Each check returns before anything is pushed, so the results page gets at least one line and at
// most batchLimit.
void BatchInputArea::_handleBatchSearch()
{
    if (!m_controller)
        return;
    // Trimming here serves the blank test: input of spaces and line breaks gets the first warning,
    // while text that yields no usable line gets the second one below.
    const QString text = m_controller->batchInputController().trimmed();
    if (text.isEmpty()) {
        ToastUtils::showWarning(QStringLiteral("请输入要搜索的单词"));
        return;
    }
    QStringList lines = CustomWordbookController::batchLines(text);
    if (lines.isEmpty()) {
        ToastUtils::showWarning(QStringLiteral("请输入有效的单词"));
        return;
    }
    // The notice comes before the cut because it needs the full count: 63 lines are reported as
    // 63, then the first 50 are kept in their order. The search goes on; the notice does not stop
    // it.
    if (lines.size() > CustomWordbookController::batchLimit) {
        ToastUtils::showInfo(CustomWordbookController::batchLimitNotice(lines.size()));
        lines = lines.mid(0, CustomWordbookController::batchLimit);
    }
    const QString id = m_book.wordbookId;
    const QString title = m_book.title;
    // The builder captures copies and not `this`, so it does not depend on this widget still
    // existing when the navigator calls it.
    fw::PageBuilder page = [id, title, lines](const fw::RouteContext &) -> QWidget * {
        return new BatchSearchResultsPage(id, title, lines);
    };
    fw::fireAndForget(fw::Navigator::instance().to(page), QStringLiteral("BatchInputArea.results"));
}
