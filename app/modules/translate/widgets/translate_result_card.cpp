/*
 * Shows one finished translation as a card and carries out the actions on it. The constructor
 * picks the layout from the target language: "ru" gets text with tappable words, other targets a
 * plain selectable label, and the toolbar is built to match. The word and sentence actions end in
 * the word query sheet, while the speak action runs as a coroutine that may outlast the card.
 * Those actions that need the whole text ask the controller for it when clicked, through
 * _translation(). The speech object set by setSpeech is shared by the cards of the process.
 */
#include "modules/translate/widgets/translate_result_card.h"

#include "design/app_icon.h"
#include "design/design_tokens.h"
#include "design/icons.h"
#include "framework/async.h"
#include "global/services/speech_playback.h"
#include "modules/text_check/widgets/text_tool_parts.h"
#include "modules/translate/models/supported_language.h"
#include "modules/translate/translate_controller.h"
#include "utils/toast_utils.h"
#include "widgets/glyph_icon.h"
#include "widgets/rounded_panel.h"
#include "widgets/word_lookup/clickable_word.h"
#include "widgets/word_lookup/word_query_bottom_sheet_manager.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

namespace {

namespace Parts = TextToolParts;

std::shared_ptr<SpeechPlayback> &translateSpeech()
{
    // Null until setSpeech() stores something, and null again after an empty one is stored;
    // _playTranslationTts() takes null as the sign to make the default playback itself.
    static std::shared_ptr<SpeechPlayback> speech;
    return speech;
}

bool translateHasCyrillicLetter(const QString &text)
{
    // One letter from А to я, or Ё or ё, which lie outside that run, is enough. "Hi, дом" passes
    // at "д" (U+0434), while "Hi 你好" runs through to false. The range is narrower than the one
    // _lookupWord() keeps.
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        if ((u >= 0x0410 && u <= 0x044F) || u == 0x0401 || u == 0x0451)
            return true;
    }
    return false;
}

QPushButton *translateAction(IconName icon, const QString &text, const QString &name)
{
    // Made without a parent; adding it to the toolbar hands it to the card's widget tree.
    auto *button = new QPushButton(text);
    button->setObjectName(name);
    button->setCursor(Qt::PointingHandCursor);
    button->setIcon(AppIcon::icon(icon, DesignTokens::primary()));
    button->setIconSize(QSize(16, 16));
    QColor ground = DesignTokens::primary();
    // The same accent colour at 8 % opacity, so the text stays readable on its own tint.
    ground.setAlphaF(0.08);
    button->setStyleSheet(QStringLiteral(
        "QPushButton { color: %1; background: %2; border: none; border-radius: 12px; padding: 6px 12px; }")
                              .arg(Parts::css(DesignTokens::primary()), Parts::css(ground)));
    return button;
}

} // namespace

void TranslateResultCard::setSpeech(std::shared_ptr<SpeechPlayback> speech)
{
    translateSpeech() = std::move(speech);
}

TranslateResultCard::TranslateResultCard(TranslateController &controller, QWidget *parent)
    : QWidget(parent), m_controller(&controller), m_target(controller.targetLanguage())
{
    // Exactly one of m_words and m_plain is set below; the other stays null, and callers of the
    // accessors must expect that.
    setObjectName(QStringLiteral("TranslateResultCard"));
    const bool dark = DesignTokens::isDark();
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    QVBoxLayout *column = nullptr;
    outer->addWidget(Parts::card(dark, &column));
    column->setSpacing(14);

    auto *header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(new GlyphIcon(Icons::auto_awesome, 20, DesignTokens::primary()));
    header->addWidget(
        Parts::label(QStringLiteral("智能翻译"), 16, QFont::Bold, DesignTokens::mainText(dark), false), 1);
    QWidget *chip = Parts::chip(SupportedLanguage::displayName(m_target), DesignTokens::primary());
    chip->setObjectName(QStringLiteral("translateTargetChip"));
    header->addWidget(chip);
    column->addLayout(header);

    // The text is copied here for display. A later change in the controller does not reach this
    // label, though the actions would already use the new text.
    const QString text = controller.translatedTextController.text();
    const bool reroror = m_target == QLatin1String("ru");
    if (reroror) {
        WordTextStyle style;
        style.pixelSize = 18;
        style.color = DesignTokens::mainText(dark);
        // _onWordTap is static, so the callback holds no pointer to this card.
        m_words = new ClickableText(text, style, true, &TranslateResultCard::_onWordTap);
        m_words->setObjectName(QStringLiteral("translateWords"));
        column->addWidget(m_words);
        column->addWidget(
            Parts::label(QStringLiteral("点击单词可快速查词"), 12, QFont::Normal, DesignTokens::secondaryText(dark)));
    } else {
        m_plain = Parts::selectableLabel(text, 18, DesignTokens::mainText(dark));
        m_plain->setObjectName(QStringLiteral("translatePlain"));
        column->addWidget(m_plain);
    }

    auto *toolbar = new QHBoxLayout;
    toolbar->setSpacing(8);
    toolbar->addStretch(1);
    // The order of the blocks is the order of the buttons: "ru" gives sentence, speak and copy,
    // "zh" gives speak and copy, and a target such as "en" gives copy alone.
    if (reroror) {
        QPushButton *sentence
            = translateAction(Icons::search, QStringLiteral("查询整句"), QStringLiteral("translateSentence"));
        connect(sentence, &QPushButton::clicked, this, [this] { _openSentenceQuery(); });
        m_actions << sentence;
    }
    if (reroror || m_target == QLatin1String("zh")) {
        QPushButton *speak
            = translateAction(Icons::volume_up, QStringLiteral("播放发音"), QStringLiteral("translateSpeak"));
        // A click handler cannot await, so the coroutine is started detached, with a name to tell
        // it by.
        connect(speak, &QPushButton::clicked, this, [this] {
            fw::fireAndForget(_playTranslationTts(), QStringLiteral("TranslateResultCard._playTranslationTts"));
        });
        m_actions << speak;
    }
    QPushButton *copy
        = translateAction(Icons::content_copy, QStringLiteral("复制内容"), QStringLiteral("translateCopy"));
    connect(copy, &QPushButton::clicked, this, [this] { _copyTranslation(); });
    m_actions << copy;
    for (QPushButton *action : m_actions)
        toolbar->addWidget(action);
    column->addLayout(toolbar);
}

QString TranslateResultCard::_translation() const
{
    // m_controller is a QPointer and turns null once the controller is destroyed. The empty string
    // returned then makes the sentence and speak actions stop at their own empty checks.
    return m_controller ? m_controller->translatedTextController.text() : QString();
}

QString TranslateResultCard::_lookupWord(const QString &word)
{
    QString out;
    // Drops punctuation, Latin letters and combining stress marks wherever they stand: "«дом»,"
    // becomes "дом".
    for (const QChar ch : word) {
        if (ch.unicode() >= 0x0400 && ch.unicode() <= 0x04FF)
            out += ch;
    }
    return out;
}

void TranslateResultCard::_onWordTap(const QString &word)
{
    const QString clean = _lookupWord(word);
    // A tapped piece without Cyrillic characters, such as "2024", is reduced to nothing and opens
    // no sheet.
    if (!clean.isEmpty())
        wordQueryBottomSheetManager().openWordQueryBottomSheet(clean);
}

void TranslateResultCard::_openSentenceQuery()
{
    const QString sentence = _translation().trimmed();
    if (sentence.isEmpty())
        return;
    // The sentence goes to the sheet whole, punctuation included, so it is tested for a letter
    // here and not filtered the way a single word is.
    if (!translateHasCyrillicLetter(sentence)) {
        ToastUtils::showInfo(QStringLiteral("未检测到俄语文本"));
        return;
    }
    wordQueryBottomSheetManager().openWordQueryBottomSheet(sentence);
}

QCoro::Task<> TranslateResultCard::_playTranslationTts()
{
    const QString text = _translation().trimmed();
    if (text.isEmpty())
        co_return;
    // The local shared_ptr keeps the playback alive over the await, even if setSpeech() swaps the
    // shared one meanwhile.
    std::shared_ptr<SpeechPlayback> speech = translateSpeech();
    if (!speech)
        speech = makeHybridSpeechPlayback();
    bool failed = false;
    try {
        // The card may be replaced while this waits, so what follows the await touches locals and
        // static calls, no members.
        auto speaking = speech->speak(text, m_target, std::nullopt);
        co_await std::move(speaking);
    } catch (...) {
        // The exception ends here and becomes a toast, so it does not travel on into the detached
        // call.
        failed = true;
    }
    if (failed)
        ToastUtils::showError(QStringLiteral("播放失败"));
}

void TranslateResultCard::_copyTranslation()
{
    QGuiApplication::clipboard()->setText(_translation());
    ToastUtils::showSuccess(QStringLiteral("翻译结果已复制"));
}
