/*
 * Fetches the analyses of a word in a coroutine and shows the outcome as one card that is replaced
 * whole. The loading flag, the error flag and the smart result are the only inputs of `state()`,
 * and `_rebuild` builds the content for that state, so a change to them becomes visible only after
 * `_rebuild` runs. The constructor, `setWord` and the retry button all enter through
 * `_startAnalysis`. After each wait the coroutine compares its own number with `_requestId` before
 * it touches the widget. The kit is one object shared by the cards.
 */
#include "widgets/learning/declension_widget.h"

#include "design/app_font.h"
#include "design/design_tokens.h"
#include "design/theme_watch.h"
#include "framework/async.h"
#include "global/services/morphology/morphology_service.h"
#include "utils/log_utils.h"
#include "utils/toast_utils.h"
#include "widgets/glyph_icon.h"
#include "widgets/loading_animation.h"
#include "widgets/pill_button.h"
#include "widgets/rounded_panel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <exception>

namespace {

// Created on first use, so it can be set or read at any point of start-up.
DeclensionWidget::Kit &declensionKit()
{
    static DeclensionWidget::Kit kit;
    return kit;
}

// The colour is fixed in the palette here; a theme change reaches these labels because the card is
// rebuilt.
QLabel *declensionLabel(const QString &text, int px, int weight, const QColor &colour)
{
    auto *label = new QLabel(text);
    label->setWordWrap(true);
    AppFont::setScaledFont(label, px, weight);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

// The layout makes `content` a child of the card. The object name is a default that the loading,
// error and empty cards overwrite to tell the states apart.
RoundedPanel *declensionCard(QWidget *content)
{
    const bool dark = DesignTokens::isDark();
    auto *card = new RoundedPanel;
    card->setObjectName(QStringLiteral("declensionCard"));
    RoundedPanel::Style style;
    style.fill = DesignTokens::cardColor(dark);
    style.border = DesignTokens::cardBorder(dark);
    style.borderWidth = 1;
    style.radius = 16;
    card->setPanelStyle(style);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(20, 20, 20, 20);
    column->addWidget(content);
    return card;
}

// `error` must not be null, since rethrowing a null exception pointer is undefined; the caller
// checks this first. Anything not derived from `std::exception` gets the fixed text.
QString declensionErrorText(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("未知错误");
    }
}

} // namespace

// Cards already on screen are not redrawn: a new result view is used at their next rebuild, a new
// lookup at the next tap.
void DeclensionWidget::setKit(Kit kit)
{
    declensionKit() = std::move(kit);
}

bool DeclensionWidget::analyses(const QString &word)
{
    // ё and Ё are listed separately because they lie outside the а–я and А–Я ranges. "кто-то"
    // matches, while "дом 2" fails on the space and the digit.
    static const QRegularExpression cyrillicWord(QStringLiteral("^[а-яА-ЯёЁ-]+$"));
    return cyrillicWord.match(word.trimmed()).hasMatch();
}

DeclensionWidget::DeclensionWidget(QString word, QWidget *parent)
    : QWidget(parent), m_word(std::move(word)), _morphologyService(std::make_shared<MorphologyService>())
{
    setObjectName(QStringLiteral("DeclensionWidget"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    ThemeWatch::onThemeChanged(this, [this] { _rebuild(); });
    // The column must exist by now. This first build shows the empty card, which stays for a word
    // that is not analysed and gives way to the loading card otherwise.
    _rebuild();
    _startAnalysis();
}

DeclensionWidget::~DeclensionWidget()
{
    // A QPointer to this object is cleared only later, in the base class destructors; the flag
    // makes `_isCurrent` fail from here on.
    _isDisposed = true;
}

// The same text again does nothing, even after an error; asking again for the same word is the
// retry button's job. The comparison is made before trimming.
void DeclensionWidget::setWord(QString word)
{
    if (word == m_word)
        return;
    m_word = std::move(word);
    _smartAnalysis.reset();
    _rootAspectAnalysis.reset();
    _hasError = false;
    if (!analyses(m_word)) {
        // Nothing will answer for this text: an analysis of the previous word must not fill it.
        ++_requestId;
        _isLoading = false;
    }
    _rebuild();
    _startAnalysis();
}

// The order of the tests matters: loading hides an error or an older result, and an error hides a
// result.
DeclensionWidget::State DeclensionWidget::state() const
{
    if (_isLoading)
        return State::loading;
    if (_hasError)
        return State::error;
    if (!_smartAnalysis)
        return State::empty;
    return State::result;
}

void DeclensionWidget::_startAnalysis()
{
    // A QCoro task starts running when it is called, so the loading card is in place before this
    // returns.
    fw::fireAndForget(_analyzeDeclension(), logTag);
}

// Static and given a QPointer because the widget may be gone when a request ends; the pointer is
// tested before any member is read.
bool DeclensionWidget::_isCurrent(const QPointer<DeclensionWidget> &self, int id)
{
    return self && !self->_isDisposed && self->_requestId == id;
}

QCoro::Task<> DeclensionWidget::_analyzeDeclension()
{
    if (m_word.isEmpty())
        co_return;
    const QString word = m_word.trimmed();
    if (!analyses(word)) {
        LogUtils::printLog(logTag, QStringLiteral("非俄语词，跳过形态学分析: ") + word);
        co_return;
    }
    // Taking a number makes every earlier analysis outdated. If number 1 is waiting when `setWord`
    // starts number 2, number 1 finds 2 in `_requestId` on its return and leaves without touching
    // the card.
    const int id = ++_requestId;
    // Lives in the coroutine's frame, where it can be read after a wait even if `this` has been
    // deleted.
    QPointer<DeclensionWidget> self(this);
    if (!_isCurrent(self, id))
        co_return;
    // The client stays alive in this frame even if the card goes while a request runs.
    const std::shared_ptr<MorphologyService> service = _morphologyService;
    _isLoading = true;
    _hasError = false;
    _rebuild();
    LogUtils::printLog(logTag, QStringLiteral("开始形态学分析: ") + word);

    std::exception_ptr failure;
    try {
        auto smartRequest = service->smartAnalysis(QStringLiteral("ru"), word);
        std::optional<SmartAnalysisResult> smart = co_await std::move(smartRequest);
        // This check has to follow each wait directly, before any use of a member.
        if (!_isCurrent(self, id))
            co_return;
        // An answer without a result shows the error card but no toast, and the second request is
        // not sent.
        if (!smart) {
            _hasError = true;
            _isLoading = false;
            _rebuild();
            LogUtils::printLog(logTag, QStringLiteral("形态学分析失败：无结果"));
            co_return;
        }
        // The first result stays in a local until this request has ended, so the card goes from
        // loading to complete in one step. If this request throws, the card shows the error
        // instead of half a result.
        auto rootRequest = service->rootAspectAnalysis(QStringLiteral("ru"), word);
        std::optional<RootAspectAnalysisResult> root = co_await std::move(rootRequest);
        if (!_isCurrent(self, id))
            co_return;
        _smartAnalysis = std::make_shared<const SmartAnalysisResult>(std::move(*smart));
        // A missing root analysis is no error; the view receives a null pointer for it.
        _rootAspectAnalysis = root ? std::make_shared<const RootAspectAnalysisResult>(std::move(*root)) : nullptr;
        _isLoading = false;
        _rebuild();
        LogUtils::printLog(logTag, QStringLiteral("形态学分析成功: ") + _smartAnalysis->primaryPos);
        if (_rootAspectAnalysis)
            LogUtils::printLog(logTag, QStringLiteral("词根体分析成功"));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return;
    // Logged for an outdated analysis too, since it touches no member of the widget; the error
    // card and the toast are for the current one only.
    LogUtils::printLog(logTag, QStringLiteral("形态学分析失败: ") + declensionErrorText(failure));
    if (!_isCurrent(self, id))
        co_return;
    _hasError = true;
    _isLoading = false;
    _rebuild();
    ToastUtils::showError(QStringLiteral("形态学分析失败"));
}

void DeclensionWidget::_rebuild()
{
    if (m_content) {
        // The retry button sits inside the old content and its click leads here, so deleting at
        // once would destroy the button during its own click. Hiding takes the old content out of
        // the layout's space until it is deleted.
        m_content->hide();
        m_content->deleteLater();
    }
    QWidget *content = nullptr;
    switch (state()) {
    case State::loading:
        content = _buildLoading();
        break;
    case State::error:
        content = _buildError();
        break;
    case State::empty:
        content = _buildEmpty();
        break;
    case State::result:
        content = _buildResult();
        break;
    }
    m_content = content;
    m_column->addWidget(content);
    content->show();
}

QWidget *DeclensionWidget::_buildLoading()
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 8, 0, 8);
    column->setSpacing(12);
    column->addWidget(new LoadingAnimation(LoadingType::gif, LoadingSize::medium), 0, Qt::AlignHCenter);
    QLabel *text = declensionLabel(QStringLiteral("正在分析该词的形态学信息…"), 14, QFont::Normal,
        DesignTokens::secondaryText(DesignTokens::isDark()));
    text->setObjectName(QStringLiteral("declensionLoadingText"));
    text->setAlignment(Qt::AlignHCenter);
    column->addWidget(text);
    RoundedPanel *card = declensionCard(box);
    card->setObjectName(QStringLiteral("declensionLoading"));
    return card;
}

QWidget *DeclensionWidget::_buildError()
{
    const bool dark = DesignTokens::isDark();
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    titleRow->addStretch(1);
    titleRow->addWidget(new GlyphIcon(Icons::error_outline, 22, DesignTokens::error()));
    QLabel *title = declensionLabel(QStringLiteral("形态学分析失败"), 16, QFont::DemiBold, DesignTokens::error());
    title->setObjectName(QStringLiteral("declensionErrorTitle"));
    title->setWordWrap(false);
    titleRow->addWidget(title);
    titleRow->addStretch(1);
    column->addLayout(titleRow);
    QLabel *hint = declensionLabel(
        QStringLiteral("请检查网络连接或稍后重试"), 13, QFont::Normal, DesignTokens::secondaryText(dark));
    hint->setAlignment(Qt::AlignHCenter);
    column->addWidget(hint);
    column->addSpacing(4);
    auto *retry = new PillButton(QStringLiteral("重新分析"), PillButton::Kind::filled, [self = QPointer(this)] {
        if (self)
            self->_startAnalysis();
    });
    retry->setObjectName(QStringLiteral("declensionRetry"));
    retry->setGlyph(Icons::refresh);
    column->addWidget(retry, 0, Qt::AlignHCenter);
    RoundedPanel *card = declensionCard(box);
    card->setObjectName(QStringLiteral("declensionError"));
    return card;
}

QWidget *DeclensionWidget::_buildEmpty()
{
    QLabel *text = declensionLabel(
        QStringLiteral("暂无形态学数据"), 14, QFont::Normal, DesignTokens::secondaryText(DesignTokens::isDark()));
    text->setObjectName(QStringLiteral("declensionEmptyText"));
    text->setAlignment(Qt::AlignCenter);
    RoundedPanel *card = declensionCard(text);
    card->setObjectName(QStringLiteral("declensionEmpty"));
    return card;
}

// Runs only in `State::result`, which guarantees that `_smartAnalysis` is not null.
QWidget *DeclensionWidget::_buildResult()
{
    const Kit &kit = declensionKit();
    // Reads the kit at the time of the tap and captures nothing, so it stays valid after the card
    // is gone.
    std::function<void(const QString &)> onWordTap = [](const QString &form) {
        if (declensionKit().openLookup)
            declensionKit().openLookup(form);
    };
    QWidget *view = kit.resultView ? kit.resultView(_smartAnalysis, _rootAspectAnalysis, onWordTap) : nullptr;
    // Covers both a kit without a result view and a view function that returned null.
    if (!view)
        view = declensionLabel(_smartAnalysis->primaryPos, 15, QFont::DemiBold, DesignTokens::primary());
    view->setObjectName(QStringLiteral("declensionResult"));
    RoundedPanel *card = declensionCard(view);
    card->layout()->setContentsMargins(8, 8, 8, 12);
    return card;
}
