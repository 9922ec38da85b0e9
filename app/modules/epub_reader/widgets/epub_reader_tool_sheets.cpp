/*
 * Builds the bottom sheets that act on a passage selected in the reader: translation, grammar
 * analysis and read-aloud, plus a small language picker. The translate and grammar sheets register
 * a tagged controller in the container, bind its observables to `_sync()`, start one request when
 * they open and remove the controller on destruction. The read-aloud sheet has no controller of
 * its own: it follows the reader's speaking flag and highlight offsets, and stops the speech when
 * it is destroyed. In all three, `_sync()` derives what is visible from the current state, so
 * handlers change the state and leave the widgets alone. Controllers and the reader are held in
 * `QPointer`s and tested before use.
 */
#include "modules/epub_reader/widgets/epub_reader_tool_sheets.h"

#include "base/http_utils.h"
#include "design/app_font.h"
#include "design/design_tokens.h"
#include "design/icons.h"
#include "framework/async.h"
#include "framework/container.h"
#include "global/services/speech_playback.h"
#include "modules/epub_reader/epub_reader_palette.h"
#include "modules/epub_reader/epub_reader_style.h"
#include "modules/epub_reader/epub_reader_view_controller.h"
#include "modules/text_check/services/text_check_api_service.h"
#include "modules/text_check/text_check_controller.h"
#include "modules/text_check/widgets/text_check_cards.h"
#include "modules/translate/models/supported_language.h"
#include "modules/translate/services/translate_api_service.h"
#include "modules/translate/translate_controller.h"
#include "utils/toast_utils.h"
#include "widgets/glyph_icon.h"
#include "widgets/loading_animation.h"
#include "widgets/outside_text.h"
#include "widgets/progress_spinner.h"
#include "widgets/toasts/app_snackbar.h"
#include "widgets/word_lookup/word_query_bottom_sheet_manager.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QVBoxLayout>

namespace {

using EpubReaderPalette::cacheBlue;
using EpubReaderPalette::lookUpGreen;
using EpubReaderPalette::speakAmber;

// Keeps the alpha channel, which plain `name()` drops: a colour at alpha 0.2 comes out as
// `#33RRGGBB`. Translucent fills and dividers must go through here or they turn opaque.
QString css(const QColor &c)
{
    return c.name(QColor::HexArgb);
}

QPushButton *textButton(const QString &label, const QColor &colour)
{
    auto *b = new QPushButton(label);
    b->setFlat(true);
    b->setCursor(Qt::PointingHandCursor);
    AppFont::setScaledFont(b, 14, QFont::DemiBold);
    b->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; border: none; background: transparent; padding: 6px 8px; }")
            .arg(colour.name()));
    return b;
}

// The first `.arg` call fills `%1` and `%2` together and leaves `%3` for the radius. The height is
// fixed at 46, so swapping the label for a spinner does not change the button's height.
QPushButton *primaryButton(const QString &label, int radius)
{
    auto *b = new QPushButton(label);
    b->setCursor(Qt::PointingHandCursor);
    b->setFixedHeight(46);
    AppFont::setScaledFont(b, 16, QFont::DemiBold);
    b->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: %3px; padding: 0 24px; }")
            .arg(DesignTokens::primary().name(), QColor::fromRgba(EpubReaderStyle::white).name())
            .arg(radius));
    return b;
}

// Looked up again on each call rather than cached. The result may be null, so callers test it
// first.
EpubReaderViewController *reader()
{
    return fw::Container::instance().tryFind<EpubReaderViewController>();
}

} // namespace

// The base gets an empty title because the title row is built here, with its icon and close
// button. The close button is left unconnected: each sheet adds its own handler, since translate
// and grammar also clear the reader's selection while read-aloud just closes.
EpubToolSheet::EpubToolSheet(double heightRatio, double maxHeightRatio, const QString &title, QWidget *parent)
    : EpubSheetFrame(heightRatio, QString(), parent)
{
    setLook(toolSheetLook(true));
    setMaxHeightRatio(maxHeightRatio);
    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    // The translate glyph is the starting icon; the grammar sheet replaces it in its constructor
    // and the read-aloud sheet in `_sync()`.
    m_icon = new GlyphIcon(Icons::translate, 24, DesignTokens::primary());
    row->addWidget(m_icon);
    auto *label = new QLabel(title);
    label->setObjectName(QStringLiteral("sheetTitle"));
    AppFont::setScaledFont(label, 18, QFont::Bold);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(DesignTokens::mainText(dark()).name()));
    row->addWidget(label, 1);
    m_close = new QPushButton;
    m_close->setObjectName(QStringLiteral("closeSheet"));
    m_close->setFixedSize(36, 36);
    m_close->setFlat(true);
    m_close->setCursor(Qt::PointingHandCursor);
    m_close->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
    auto *x = new GlyphIcon(Icons::close, 22, DesignTokens::secondaryText(dark()), m_close);
    // Centres the 22-pixel icon in the 36-pixel button: (36 - 22) / 2 = 7. No layout does this, so
    // the offset has to change along with either size.
    x->move(7, 7);
    // The icon lies on top of the button, so without this it would be the widget under the pointer
    // instead of the button.
    x->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(m_close);
    header()->addLayout(row);
    auto *divider = new QWidget;
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: %1;").arg(css(DesignTokens::divider(dark()))));
    header()->addWidget(divider);
}

QWidget *EpubToolSheet::sourceBox(const QString &text)
{
    auto *label = new QLabel(text);
    label->setObjectName(QStringLiteral("sourceBox"));
    // Book text is shown literally. With `QLabel`'s automatic format detection, a passage
    // containing something like `<b>` could be rendered as markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    AppFont::setScaledFont(label, 15);
    label->setStyleSheet(
        QStringLiteral("QLabel { color: %1; background: %2; border: 1px solid %3; border-radius: 8px; "
                       "padding: 16px; }")
            .arg(DesignTokens::mainText(dark()).name(), sourceFill(dark()).name(), css(DesignTokens::divider(dark()))));
    return label;
}

// ---- Translate ----

EpubReaderTranslateBottomSheet::EpubReaderTranslateBottomSheet(QString text, QWidget *parent)
    : EpubToolSheet(0.7, 0.7, QStringLiteral("翻译"), parent), m_text(std::move(text))
{
    setObjectName(QStringLiteral("EpubReaderTranslateBottomSheet"));
    fw::Container &container = fw::Container::instance();
    // The service is in place before the controller below is created. It is shared: the destructor
    // removes the controller and leaves this registration, so a later sheet finds it and skips
    // this step.
    if (!container.isRegistered<TranslateApiService>())
        container.put<TranslateApiService>(std::make_unique<TranslateApiService>(HttpUtils::instance()), {}, true);
    // Reuses a controller already registered under this tag, otherwise creates one. The container
    // owns it; the sheet keeps a `QPointer`, which becomes null if the controller is destroyed
    // first.
    m_controller = &container.putOrFind<TranslateController>(
        [] { return std::make_unique<TranslateController>(); }, controllerTag);

    const QColor grey = DesignTokens::secondaryText(dark());
    auto *caption = new QLabel(QStringLiteral("原文："));
    AppFont::setScaledFont(caption, 14, QFont::Medium);
    caption->setStyleSheet(QStringLiteral("color: %1;").arg(grey.name()));
    body()->addWidget(caption);
    body()->addWidget(sourceBox(m_text));
    body()->addSpacing(12);

    auto *languages = new QHBoxLayout;
    // Returns the button and hands back its second label through `name`, a reference to the member
    // pointer. That label stays empty until `_sync()` writes the language into it.
    auto languageButton = [&](const QString &caption, QLabel *&name) {
        auto *b = new QPushButton;
        b->setCursor(Qt::PointingHandCursor);
        b->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: 1px solid %2; border-radius: 10px; }")
                             .arg(css(DesignTokens::cardColor(dark())), css(DesignTokens::divider(dark()))));
        // As high as its two lines need (56 at the normal text step): a push button's own size
        // leaves its layout out.
        auto *column = new QVBoxLayout(b);
        column->setSizeConstraint(QLayout::SetMinimumSize);
        column->setContentsMargins(8, 8, 8, 8);
        column->setSpacing(2);
        auto *label = new QLabel(caption);
        AppFont::setScaledFont(label, 12);
        label->setStyleSheet(QStringLiteral("color: %1; background: transparent; border: none;").arg(grey.name()));
        name = new QLabel;
        AppFont::setScaledFont(name, 14, QFont::DemiBold);
        name->setStyleSheet(
            QStringLiteral("color: %1; background: transparent; border: none;").arg(DesignTokens::primary().name()));
        for (QLabel *l : { label, name }) {
            l->setAlignment(Qt::AlignCenter);
            // Both labels cover most of the button, so the mouse has to pass through them for a
            // click to count.
            l->setAttribute(Qt::WA_TransparentForMouseEvents);
            column->addWidget(l);
        }
        return b;
    };
    m_source = languageButton(QStringLiteral("源语言"), m_sourceName);
    m_target = languageButton(QStringLiteral("目标语言"), m_targetName);
    m_swap = new QPushButton;
    m_swap->setToolTip(QStringLiteral("交换语言"));
    m_swap->setFixedSize(40, 40);
    m_swap->setFlat(true);
    m_swap->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
    auto *swapIcon = new GlyphIcon(Icons::swap_horiz, 24, DesignTokens::primary(), m_swap);
    // (40 - 24) / 2 = 8 centres the icon, again without a layout.
    swapIcon->move(8, 8);
    swapIcon->setAttribute(Qt::WA_TransparentForMouseEvents);
    languages->addWidget(m_source, 1);
    languages->addWidget(m_swap);
    languages->addWidget(m_target, 1);
    body()->addLayout(languages);
    body()->addSpacing(12);
    m_translate = primaryButton(QStringLiteral("翻译"), 12);
    m_translateRing = new ProgressSpinner(20, 2, QColor::fromRgba(EpubReaderStyle::white), m_translate);
    m_translateRing->setObjectName(QStringLiteral("translateRing"));
    m_translateRing->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_translateRing->hide();
    // A layout on the button itself keeps the ring in the middle whatever width the sheet gives
    // the button.
    auto *ringRow = new QHBoxLayout(m_translate);
    ringRow->setContentsMargins(0, 0, 0, 0);
    ringRow->addWidget(m_translateRing, 0, Qt::AlignCenter);
    body()->addWidget(m_translate);
    body()->addSpacing(12);

    // Caption, cache badge, text and action buttons share this one parent, so `_sync()` can show
    // or hide the whole result with a single call.
    m_result = new QWidget;
    auto *result = new QVBoxLayout(m_result);
    result->setContentsMargins(0, 0, 0, 0);
    auto *resultHead = new QHBoxLayout;
    auto *resultCaption = new QLabel(QStringLiteral("翻译结果："));
    AppFont::setScaledFont(resultCaption, 14, QFont::Medium);
    resultCaption->setStyleSheet(QStringLiteral("color: %1;").arg(grey.name()));
    resultHead->addWidget(resultCaption);
    resultHead->addStretch();
    m_cacheBadge = new QLabel(QStringLiteral("缓存"));
    AppFont::setScaledFont(m_cacheBadge, 11, QFont::DemiBold);
    m_cacheBadge->setStyleSheet(
        QStringLiteral("color: %1; background: %2; border-radius: 4px; padding: 2px 6px;")
            .arg(QColor::fromRgba(cacheBlue).name(), css(EpubReaderStyle::rgba(cacheBlue, 0.1))));
    resultHead->addWidget(m_cacheBadge);
    result->addLayout(resultHead);
    m_resultText = new QLabel;
    m_resultText->setObjectName(QStringLiteral("translation"));
    m_resultText->setTextFormat(Qt::PlainText);
    m_resultText->setWordWrap(true);
    m_resultText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    AppFont::setScaledFont(m_resultText, 15);
    QColor tint = DesignTokens::primary();
    tint.setAlphaF(0.05f);
    QColor edge = DesignTokens::primary();
    edge.setAlphaF(0.2f);
    m_resultText->setStyleSheet(
        QStringLiteral("QLabel { color: %1; background: %2; border: 1px solid %3; border-radius: 8px; padding: 16px; }")
            .arg(DesignTokens::mainText(dark()).name(), css(tint), css(edge)));
    result->addWidget(m_resultText);
    auto *actions = new QHBoxLayout;
    actions->addStretch();
    // The order is a contract: `_sync()` addresses these buttons as `m_actions[0]`, `[1]` and
    // `[2]`. The labels are also the keys `pressResultAction()` compares, so a changed label must
    // be changed there too.
    const struct {
        QString label;
        QColor colour;
    } buttons[] = { { QStringLiteral("查词"), QColor::fromRgba(lookUpGreen) },
        { QStringLiteral("播放发音"), QColor::fromRgba(speakAmber) },
        { QStringLiteral("复制结果"), DesignTokens::primary() } };
    for (const auto &b : buttons) {
        QPushButton *button = textButton(b.label, b.colour);
        m_actions.append(button);
        actions->addWidget(button);
        // A copy for the handler to capture, because `b` refers to a local array that is gone once
        // the constructor returns.
        const QString label = b.label;
        connect(button, &QPushButton::clicked, this, [this, label] { pressResultAction(label); });
    }
    result->addLayout(actions);
    body()->addWidget(m_result);
    body()->addStretch();

    // Clearing the selection belongs to this button, not to the destructor, so it is tied to a
    // press here rather than to the sheet going away.
    connect(m_close, &QPushButton::clicked, this, [this] {
        if (EpubReaderViewController *r = reader())
            r->clearSelection();
        closeSheet();
    });
    // The `isTranslating` test backs up the disabled state set in `_sync()`, so a second press
    // cannot start an overlapping request.
    connect(m_translate, &QPushButton::clicked, this, [this] {
        if (m_controller && !m_controller->isTranslating())
            fw::fireAndForget(
                m_controller->executeTranslate(), QStringLiteral("EpubReaderTranslateBottomSheet.translate"));
    });
    connect(m_swap, &QPushButton::clicked, this, [this] {
        if (m_controller)
            m_controller->swapLanguages();
    });
    connect(m_source, &QPushButton::clicked, this, [this] { _showLanguageSelector(true); });
    connect(m_target, &QPushButton::clicked, this, [this] { _showLanguageSelector(false); });
    // Every observable `_sync()` reads has to be listed here, or a change to it would not redraw
    // the sheet by itself.
    fw::bindView(this,
        { m_controller->isTranslating.notifier(), m_controller->translationResult.notifier(),
            m_controller->showResult.notifier(), m_controller->isFromCache.notifier(),
            m_controller->sourceLanguage.notifier(), m_controller->targetLanguage.notifier() },
        [this] { _sync(); });
    // Gives the widgets their first state: language names filled in and the result hidden until
    // there is one. It has to come after all widgets are built, since `_sync()` uses them without
    // null checks.
    _sync();
    // After the first frame, once per panel.
    QTimer::singleShot(0, this, [this] { _firstTranslation(); });
}

// Removes the controller by type and tag, after checking that the entry is still there, so a sheet
// whose controller has already left the container closes normally.
EpubReaderTranslateBottomSheet::~EpubReaderTranslateBottomSheet()
{
    if (fw::Container::instance().isRegistered<TranslateController>(controllerTag))
        fw::Container::instance().remove<TranslateController>(controllerTag);
}

void EpubReaderTranslateBottomSheet::show(const QString &text)
{
    EpubSheetFrame::present(new EpubReaderTranslateBottomSheet(text), QStringLiteral("EpubReaderTranslateBottomSheet"));
}

// Russian letters are tested first, so mixed text such as "книга 书" gives "ru", "书本" gives "zh",
// and "hello" falls through to the default "ru". The letter ё is listed separately because its
// code point lies outside the а-я range, as does its capital.
QString EpubReaderTranslateBottomSheet::_detectLanguageCode(const QString &text)
{
    static const QRegularExpression cyrillic(QStringLiteral("[а-яёА-ЯЁ]"));
    static const QRegularExpression han(QStringLiteral("[\\x{4e00}-\\x{9fff}]"));
    if (text.contains(cyrillic))
        return QStringLiteral("ru");
    if (text.contains(han))
        return QStringLiteral("zh");
    return QStringLiteral("ru");
}

// Runs from a zero-delay timer with the sheet as its context, so it is dropped if the sheet is
// destroyed first. The flag is set before the empty check, so a blank passage uses up the one
// automatic attempt too and sends nothing.
void EpubReaderTranslateBottomSheet::_firstTranslation()
{
    if (m_firstScheduled || !m_controller)
        return;
    m_firstScheduled = true;
    const QString trimmed = m_text.trimmed();
    if (trimmed.isEmpty())
        return;
    const QString source = _detectLanguageCode(trimmed);
    // Source "zh" pairs with target "ru"; anything else the detector returns, which can just be
    // "ru", pairs with "zh". Source and target therefore always differ here.
    const QString target = source == QStringLiteral("zh") ? QStringLiteral("ru") : QStringLiteral("zh");
    if (m_controller->sourceLanguage() != source)
        m_controller->setSourceLanguage(source);
    if (m_controller->targetLanguage() != target)
        m_controller->setTargetLanguage(target);
    // Languages and text are both in the controller before the request below starts. The translate
    // button and the language picker later reuse this stored text rather than `m_text`.
    if (m_controller->sourceTextController.text() != trimmed)
        m_controller->sourceTextController.setText(trimmed);
    fw::fireAndForget(m_controller->executeTranslate(), QStringLiteral("EpubReaderTranslateBottomSheet.first"));
}

// Copies the controller's state into the widgets. It can run any number of times, and it reads the
// controller without changing it.
void EpubReaderTranslateBottomSheet::_sync()
{
    if (!m_controller)
        return;
    // A code missing from the language table is still displayed, in capitals: "xx" would appear as
    // "XX".
    auto name = [](const QString &code) {
        const std::optional<SupportedLanguage> l = SupportedLanguage::getLanguageByCode(code);
        return l ? l->name : code.toUpper();
    };
    m_sourceName->setText(name(m_controller->sourceLanguage()));
    m_targetName->setText(name(m_controller->targetLanguage()));
    // While translating, a ring in place of the label; the button does not react.
    const bool translating = m_controller->isTranslating();
    m_translate->setText(translating ? QString() : QStringLiteral("翻译"));
    m_translate->setEnabled(!translating);
    m_translateRing->setVisible(translating);
    const std::optional<TranslationData> data = m_controller->translationResult();
    // All three conditions are needed: the controller wants the result shown, a result exists, and
    // its text is not empty. When one fails, the labels below keep their old content, which is why
    // `resultText()` checks visibility before reading.
    const bool shown = m_controller->showResult() && data && !data->translatedText.isEmpty();
    m_result->setVisible(shown);
    if (!shown)
        return;
    m_resultText->setText(data->translatedText);
    m_cacheBadge->setVisible(m_controller->isFromCache());
    const QString target = m_controller->targetLanguage();
    // A translation made of nothing but whitespace still counts as shown, but there is nothing in
    // it to look up or speak, so copying is the one action left.
    const bool hasText = !data->translatedText.trimmed().isEmpty();
    // Word lookup is offered for Russian results, speech for Russian and Chinese. Target "ru"
    // shows three buttons, "zh" shows speech and copy, and "en" shows copy alone.
    m_actions[0]->setVisible(target == QStringLiteral("ru") && hasText);
    m_actions[1]->setVisible((target == QStringLiteral("ru") || target == QStringLiteral("zh")) && hasText);
    m_actions[2]->setVisible(true);
}

QString EpubReaderTranslateBottomSheet::sourceLanguageName() const
{
    return m_sourceName->text();
}

QString EpubReaderTranslateBottomSheet::targetLanguageName() const
{
    return m_targetName->text();
}

QString EpubReaderTranslateBottomSheet::resultText() const
{
    // `isVisibleTo(this)` ignores whether the sheet itself is on screen, so the answer is also
    // right before the sheet is presented or while it is hidden.
    return m_result->isVisibleTo(this) ? m_resultText->text() : QString();
}

// Labels come back in button order. `pressResultAction()` uses this list as its gate, so a hidden
// action cannot be triggered by name.
QStringList EpubReaderTranslateBottomSheet::resultActions() const
{
    QStringList out;
    if (!m_result->isVisibleTo(this))
        return out;
    for (QPushButton *b : m_actions)
        if (b->isVisibleTo(this))
            out << b->text();
    return out;
}

// Shared by the buttons and by callers that pass a label. False means the action is not on show;
// true means it was accepted, even if it then failed and the user was told by a toast.
bool EpubReaderTranslateBottomSheet::pressResultAction(const QString &label)
{
    if (!m_controller || !resultActions().contains(label))
        return false;
    const QString translation
        = m_controller->translationResult() ? m_controller->translationResult()->translatedText : QString();
    if (label == QStringLiteral("查词")) {
        _openQuickQuery(translation.trimmed());
    } else if (label == QStringLiteral("播放发音")) {
        EpubReaderViewController *r = reader();
        SpeechPlayback *speech = r ? r->speech() : nullptr;
        if (!speech) {
            ToastUtils::showError(QStringLiteral("播放发音失败"));
            return true;
        }
        const QString code = m_controller->targetLanguage();
        // Captures nothing and takes text and language by value on purpose. A coroutine keeps its
        // parameters in its own frame, but captures live in the lambda object, which is gone when
        // this method returns while the speech is still being awaited.
        auto speaking = [](SpeechPlayback *s, QString text, QString language) -> QCoro::Task<> {
            bool ok = false;
            try {
                ok = co_await s->speak(text, language, std::nullopt);
            } catch (...) {
                ok = false;
            }
            // A false return and an exception both end up here, so the user sees the same message
            // for either.
            if (!ok)
                ToastUtils::showError(QStringLiteral("播放发音失败"));
        };
        fw::fireAndForget(
            speaking(speech, translation.trimmed(), code), QStringLiteral("EpubReaderTranslateBottomSheet.tts"));
    } else if (!translation.isEmpty()) {
        // The clipboard gets the translation exactly as received, while lookup and speech work on
        // the trimmed text.
        QGuiApplication::clipboard()->setText(translation);
        SnackbarOptions copied;
        copied.message = QStringLiteral("翻译结果已复制");
        copied.colour = DesignTokens::primary();
        copied.durationMs = copiedSnackbarMs;
        AppSnackbar::show(copied);
    }
    return true;
}

// Works in two passes over the fragments. The first returns the first one containing Cyrillic,
// stripped of everything but Cyrillic and Latin letters: "Hello, книга!" splits into "Hello" and
// "книга!" and gives "книга". With no Cyrillic at all, the second pass takes the first non-empty
// fragment and strips its punctuation: "(test) one" gives "test".
QString EpubReaderTranslateBottomSheet::_quickQueryWord(const QString &translation)
{
    // A separator at the start or end of the text yields an empty fragment, as in ".книга", so
    // both passes have to cope with empty strings.
    static const QRegularExpression splitter(
        QStringLiteral("[\\s\\n\\r\\t，。！？、；：,.]+"), QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression notWordLetter(QStringLiteral("[^\\x{0400}-\\x{04FF}a-zA-Z]"));
    static const QRegularExpression cyrillic(QStringLiteral("[\\x{0400}-\\x{04FF}]"));
    // With Unicode properties on, `\w` covers letters and digits of any script, so this pattern
    // strips less than `notWordLetter` does.
    static const QRegularExpression notWord(
        QStringLiteral("[^\\w\\x{0400}-\\x{04FF}]"), QRegularExpression::UseUnicodePropertiesOption);
    const QStringList fragments = translation.split(splitter);
    for (const QString &fragment : fragments) {
        QString cleaned = fragment;
        cleaned.remove(notWordLetter);
        if (!cleaned.isEmpty() && cleaned.contains(cyrillic))
            return cleaned;
    }
    for (const QString &fragment : fragments) {
        if (fragment.isEmpty())
            continue;
        QString cleaned = fragment;
        cleaned.remove(notWord);
        return cleaned;
    }
    return {};
}

void EpubReaderTranslateBottomSheet::_openQuickQuery(const QString &translation)
{
    const QString word = _quickQueryWord(translation);
    if (word.isEmpty()) {
        ToastUtils::showWarning(QStringLiteral("无法提取有效的查询词，请手动选择单词"));
        return;
    }
    // This runs inside a button's click handler, and Qt does not support exceptions passing
    // through its event loop, so a failure is turned into a toast here.
    try {
        wordQueryBottomSheetManager().openWordQueryBottomSheet(word);
    } catch (...) {
        ToastUtils::showError(QStringLiteral("打开查词功能失败"));
    }
}

namespace {

/// "选择源语言" / "选择目标语言": the fifteen languages, the current one ticked.
class EpubLanguagePicker : public EpubSheetFrame {
public:
    // The height ratio of 0 lets the list set the height, up to the 0.6 limit below. `current` is
    // a language code and is compared while the rows are built; `onPick` is copied into each row's
    // handler and so does not depend on the caller's object.
    EpubLanguagePicker(const QString &title, const QString &current, std::function<void(QString)> onPick)
        : EpubSheetFrame(0, QString())
    {
        setObjectName(QStringLiteral("EpubLanguagePicker"));
        setLook(toolSheetLook(false));
        setMaxHeightRatio(0.6);
        auto *label = new QLabel(title);
        AppFont::setScaledFont(label, 18, QFont::Bold);
        label->setStyleSheet(QStringLiteral("color: %1;").arg(DesignTokens::mainText(dark()).name()));
        header()->addWidget(label);
        for (const SupportedLanguage &l : SupportedLanguage::getAllLanguages()) {
            const bool chosen = l.code == current;
            auto *row = new QPushButton((chosen ? QStringLiteral("✓ ") : QString()) + l.name);
            row->setFlat(true);
            row->setCursor(Qt::PointingHandCursor);
            AppFont::setScaledFont(row, 15, chosen ? QFont::DemiBold : QFont::Normal);
            row->setStyleSheet(
                QStringLiteral("QPushButton { text-align: left; border: none; padding: 10px 4px; color: %1; }")
                    .arg((chosen ? DesignTokens::primary() : DesignTokens::mainText(dark())).name()));
            const QString code = l.code;
            connect(row, &QPushButton::clicked, this, [this, code, onPick] {
                // The picker is told to close before the choice is reported, so it is already on
                // its way out when a new translation starts.
                closeSheet();
                onPick(code);
            });
            body()->addWidget(row);
        }
    }
};

} // namespace

void EpubReaderTranslateBottomSheet::_showLanguageSelector(bool source)
{
    if (!m_controller)
        return;
    // The picker is a separate sheet and its callback may run after this one is gone. The guarded
    // pointer makes such a late pick do nothing.
    QPointer<EpubReaderTranslateBottomSheet> self = this;
    auto *picker = new EpubLanguagePicker(source ? QStringLiteral("选择源语言") : QStringLiteral("选择目标语言"),
        source ? m_controller->sourceLanguage() : m_controller->targetLanguage(), [self, source](QString code) {
            if (!self || !self->m_controller)
                return;
            TranslateController *c = self->m_controller;
            if (source)
                c->setSourceLanguage(code);
            else
                c->setTargetLanguage(code);
            // A pick translates again at once if there is text, even when the chosen language was
            // already the current one. With a blank passage it just records the language.
            if (!c->sourceTextController.text().isEmpty())
                fw::fireAndForget(c->executeTranslate(), QStringLiteral("EpubReaderTranslateBottomSheet.language"));
        });
    EpubSheetFrame::present(picker, QStringLiteral("EpubLanguagePicker"));
}

// ---- Grammar ----

EpubReaderTextCheckBottomSheet::EpubReaderTextCheckBottomSheet(QString text, QWidget *parent)
    : EpubToolSheet(0.9, 0.9, QStringLiteral("语法分析"), parent), m_text(std::move(text))
{
    setObjectName(QStringLiteral("EpubReaderTextCheckBottomSheet"));
    m_icon->setGlyph(Icons::auto_awesome);
    fw::Container &container = fw::Container::instance();
    if (!container.isRegistered<TextCheckApiService>())
        container.put<TextCheckApiService>(std::make_unique<TextCheckApiService>(HttpUtils::instance()), {}, true);
    // The tag has the same text as the translate sheet's; the controller type in the template
    // argument is what distinguishes the two entries.
    m_controller = &container.putOrFind<TextCheckController>(
        [] { return std::make_unique<TextCheckController>(); }, controllerTag);
    // The passage sits in the same box as the cards, so both stay hidden until a result arrives
    // and the loading animation has the sheet to itself.
    m_resultBox = new QWidget;
    auto *column = new QVBoxLayout(m_resultBox);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(24);
    column->addWidget(sourceBox(m_text));
    m_cards = new TextCheckResultCards(*m_controller);
    column->addWidget(m_cards);
    body()->addWidget(m_resultBox);
    m_loading = new LoadingAnimation(LoadingType::gif, LoadingSize::large);
    body()->addWidget(m_loading, 0, Qt::AlignCenter);
    body()->addStretch();
    connect(m_close, &QPushButton::clicked, this, [this] {
        if (EpubReaderViewController *r = reader())
            r->clearSelection();
        closeSheet();
    });
    // These are the observables `_sync()` depends on; the cards get the controller directly and
    // are not refreshed from here.
    fw::bindView(this,
        { m_controller->isChecking.notifier(), m_controller->checkResult.notifier(),
            m_controller->showResult.notifier() },
        [this] { _sync(); });
    _sync();
}

EpubReaderTextCheckBottomSheet::~EpubReaderTextCheckBottomSheet()
{
    if (fw::Container::instance().isRegistered<TextCheckController>(controllerTag))
        fw::Container::instance().remove<TextCheckController>(controllerTag);
}

void EpubReaderTextCheckBottomSheet::show(const QString &text)
{
    EpubSheetFrame::present(new EpubReaderTextCheckBottomSheet(text), QStringLiteral("EpubReaderTextCheckBottomSheet"));
}

// Qt sends a show event each time the widget is shown again, hence the flag. The check is put off
// to the next turn of the event loop so that showing the sheet is not held up by it.
void EpubReaderTextCheckBottomSheet::showEvent(QShowEvent *event)
{
    EpubToolSheet::showEvent(event);
    // One check per opening: a resize or a rebuild of the sheet sends nothing more.
    if (m_checked || !m_controller)
        return;
    m_checked = true;
    QTimer::singleShot(0, this, [this] {
        // Tested a second time because the controller may have been destroyed between the show
        // event and this call.
        if (!m_controller)
            return;
        // The order matters: the text goes in first, then the word count is refreshed, then the
        // check starts.
        m_controller->textController.setText(m_text);
        m_controller->updateWordCount();
        fw::fireAndForget(m_controller->executeCheckText(), QStringLiteral("EpubReaderTextCheckBottomSheet.check"));
    });
}

// There are three states. A result shows the box; a running check without a result shows the
// animation; neither, as before the check starts or after one that gave no result, hides both. A
// result already on show stays up while another check runs.
void EpubReaderTextCheckBottomSheet::_sync()
{
    if (!m_controller)
        return;
    const bool result = m_controller->showResult() && m_controller->checkResult().has_value();
    m_resultBox->setVisible(result);
    m_loading->setVisible(!result && m_controller->isChecking());
}

bool EpubReaderTextCheckBottomSheet::loadingShown() const
{
    return m_loading->isVisibleTo(this);
}

// ---- Read aloud ----

EpubReaderTtsBottomSheet::EpubReaderTtsBottomSheet(QString text, QWidget *parent)
    : EpubToolSheet(0, 0.6, QStringLiteral("朗读"), parent), m_text(std::move(text)), m_reader(reader())
{
    setObjectName(QStringLiteral("EpubReaderTtsBottomSheet"));
    m_label = new QLabel;
    m_label->setObjectName(QStringLiteral("ttsText"));
    m_label->setWordWrap(true);
    // The label is given HTML by `_sync()`, which escapes the passage before adding its own tags.
    OutsideText::useAppMarkup(m_label);
    AppFont::setScaledFont(m_label, 18);
    body()->addWidget(m_label);
    body()->addStretch();
    m_action = primaryButton(QString(), 16);
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(m_action);
    row->addStretch();
    body()->addLayout(row);
    // Going away stops a running read-aloud (see the destructor), however the sheet closes.
    connect(m_close, &QPushButton::clicked, this, [this] { closeSheet(); });
    // Stopping is done by closing: the destructor ends the speech, so there is one stop path for
    // this button, the close button and any other way the sheet goes away.
    connect(m_action, &QPushButton::clicked, this, [this] {
        QPointer<EpubReaderViewController> r = m_reader;
        if (!r)
            return;
        if (r->isSpeaking()) {
            closeSheet();
        } else {
            fw::fireAndForget(r->speakSelectedText(m_text), QStringLiteral("EpubReaderTtsBottomSheet.speak"));
        }
    });
    // Without a reader there is nothing to observe. The sheet still shows the passage
    // unhighlighted, and the button's handler returns at once.
    if (m_reader)
        fw::bindView(this,
            { m_reader->isSpeaking.notifier(), m_reader->ttsHighlightStart.notifier(),
                m_reader->ttsHighlightEnd.notifier() },
            [this] { _sync(); });
    _sync();
}

EpubReaderTtsBottomSheet::~EpubReaderTtsBottomSheet()
{
    // Leaving the sheet ends the read-aloud; tidying up never fails the close.
    if (!m_reader)
        return;
    // An exception leaving a destructor would end the program, so everything here is caught. The
    // speaking flag is read before the reset, and the stop runs unawaited on the reader, which
    // does not need this sheet to live on.
    try {
        if (m_reader->isSpeaking())
            fw::fireAndForget(m_reader->stopTts(), QStringLiteral("EpubReaderTtsBottomSheet.gone"));
        m_reader->resetTtsBottomSheetState();
    } catch (...) {
    }
}

void EpubReaderTtsBottomSheet::show(const QString &text)
{
    EpubSheetFrame::present(new EpubReaderTtsBottomSheet(text), QStringLiteral("EpubReaderTtsBottomSheet"));
}

void EpubReaderTtsBottomSheet::followTheme()
{
    EpubToolSheet::followTheme();
    _sync();
}

// Offsets count `QString` units of `m_text`, the same untrimmed string given to
// `speakSelectedText()`, and the end is exclusive. For a text of 10 units, (3, 7) marks units 3 to
// 6 and (8, 10) reaches the end, while (-1, 4), (5, 12) and (6, 6) give no range. Checking here
// lets `_sync()` slice the text without further tests.
std::optional<std::pair<int, int>> EpubReaderTtsBottomSheet::highlightedRange() const
{
    if (!m_reader || !m_reader->isSpeaking())
        return std::nullopt;
    const int a = m_reader->ttsHighlightStart();
    const int b = m_reader->ttsHighlightEnd();
    if (a < 0 || a >= m_text.size() || b > m_text.size() || a >= b)
        return std::nullopt;
    return std::make_pair(a, b);
}

// Rebuilds the whole markup on each change, because the highlight is part of the HTML. With "abc
// def" and range (4, 7) it writes "abc ", a styled span holding "def", then an empty tail.
void EpubReaderTtsBottomSheet::_sync()
{
    const bool speaking = m_reader && m_reader->isSpeaking();
    m_icon->setGlyph(speaking ? Icons::volume_up : Icons::volume_off);
    m_action->setText(speaking ? QStringLiteral("■  停止朗读") : QStringLiteral("▶  开始朗读"));
    const QString text = DesignTokens::mainText(dark()).name();
    // Escaping comes first; the other way round, the inserted `<br>` tags would be escaped and
    // shown as text.
    auto esc = [](const QString &s) { return s.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>")); };
    QString html = QStringLiteral("<div style=\"color:%1; line-height:160%;\">").arg(text);
    if (const auto range = highlightedRange()) {
        QColor back = DesignTokens::primary();
        back.setAlphaF(0.3f);
        // The passage is cut before it is escaped, since the offsets refer to the raw text: one
        // "<" becomes the four characters "&lt;" and would shift every later position.
        html += esc(m_text.left(range->first));
        // The three values go into a single `.arg` call, which replaces all markers in one pass.
        // With chained calls, a "%1" inside the book's text could be taken for a marker; the parts
        // outside the span avoid this by being appended.
        html += QStringLiteral("<span style=\"color:%1; font-weight:600; background-color:%2;\">%3</span>")
                    .arg(DesignTokens::primary().name(), back.name(QColor::HexArgb),
                        esc(m_text.mid(range->first, range->second - range->first)));
        html += esc(m_text.mid(range->second));
    } else {
        html += esc(m_text);
    }
    html += QStringLiteral("</div>");
    m_label->setText(html);
}
