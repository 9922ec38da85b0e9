/*
 * Holds the pieces the cards share: text cut into tappable runs, speech, the favourite and copy
 * buttons, and small helpers for labels, headings and cards. Tappable text is first cut into
 * spans, then written as HTML whose links carry span numbers, and a tap turns the number back into
 * the run. The play button starts a coroutine that chooses the language, awaits the speech service
 * and reports a failure in the log and a toast. Services and the controller are looked up in the
 * container when needed, and each lookup allows for nothing being registered.
 */
#include "modules/dictionary/widgets/dictionary_result_widget.h"

#include "design/app_font.h"
#include "design/design_tokens.h"
#include "design/icons.h"
#include "framework/clock.h"
#include "framework/container.h"
#include "global/services/haptic_feedback_service.h"
#include "global/services/tts/hybrid_tts_service.h"
#include "global/services/tts/tts_audio_player.h"
#include "modules/dictionary/controllers/dictionary_controller.h"
#include "modules/dictionary/widgets/dictionary_palette.h"
#include "modules/morphology/views/morphology_card_parts.h"
#include "utils/log_utils.h"
#include "utils/reroror_text.h"
#include "utils/toast_utils.h"
#include "widgets/audio_play_button.h"
#include "widgets/glyph_button.h"
#include "widgets/glyph_icon.h"
#include "widgets/outside_text.h"
#include "widgets/progress_spinner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

// The letters ё and Ё are named apart because they lie outside the two alphabet ranges in Unicode.
bool resultIsCyrillic(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'а' && u <= u'я') || (u >= u'А' && u <= u'Я') || u == u'ё' || u == u'Ё';
}

// Looks at one UTF-16 unit, in the basic block of Chinese characters only. Chinese punctuation
// such as "。" lies outside it and counts as plain.
bool resultIsIdeograph(QChar c)
{
    return c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF;
}

void resultLog(const QString &message)
{
    LogUtils::printLog(DictionaryResultWidget::logTag, message);
}

} // namespace

bool DictionaryResultWidgetUtils::_isRerororText(const QString &text)
{
    return RerororText::containsLetter(text);
}

// Cuts the text without loss: the spans joined in order give it back. Runs of Cyrillic letters or
// Chinese characters stay whole, and anything else becomes one span per character. "дом 家" gives
// "дом", " " and "家", while "кто-то" gives three spans, as the hyphen ends a run.
QList<DictionaryResultWidgetUtils::Span> DictionaryResultWidgetUtils::_clickableSpans(const QString &text)
{
    QList<Span> spans;
    qsizetype i = 0;
    while (i < text.size()) {
        qsizetype j = i;
        if (resultIsCyrillic(text[i])) {
            while (j < text.size() && resultIsCyrillic(text[j]))
                ++j;
            spans.append({ Span::Kind::reroror, text.mid(i, j - i) });
        } else if (resultIsIdeograph(text[i])) {
            while (j < text.size() && resultIsIdeograph(text[j]))
                ++j;
            spans.append({ Span::Kind::chinese, text.mid(i, j - i) });
        } else {
            j = i + 1;
            spans.append({ Span::Kind::plain, text.mid(i, 1) });
        }
        // Each branch has moved j at least one past i, so the loop always ends.
        i = j;
    }
    return spans;
}

// Links are numbered by position among all spans, plain ones included, so that the number can
// index the same list on a tap. In "дом 家" the links are "w:0" and "w:2".
QLabel *DictionaryResultWidgetUtils::_buildClickableText(const QString &text, qreal pixelSize, int weight,
    const QColor &colour, std::function<void(const QString &)> onWordTap)
{
    QString html;
    QList<Span> spans = _clickableSpans(text);
    for (qsizetype n = 0; n < spans.size(); ++n) {
        const Span &span = spans[n];
        const QString escaped = span.text.toHtmlEscaped();
        if (span.kind == Span::Kind::plain) {
            // Rich text would fold a line feed into a space, so it is written as a break tag.
            // Everything else has been escaped and cannot act as markup.
            html += escaped == QStringLiteral("\n") ? QStringLiteral("<br>") : escaped;
            continue;
        }
        const QColor link = span.kind == Span::Kind::reroror ? DesignTokens::primary()
                                                             : QColor::fromRgba(DictionaryPalette::chineseGreen);
        html += QStringLiteral("<a href=\"w:%1\" style=\"color:%2; text-decoration: underline;\">%3</a>")
                    .arg(QString::number(n), link.name(), escaped);
    }
    QLabel *label = MorphologyCardParts::label(QString(), pixelSize, weight, colour, true);
    // Switched to markup while still empty, so the HTML set next is read as rich text.
    OutsideText::useAppMarkup(label);
    label->setText(html);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse);
    // Keeps the source text at hand, since the label's own text is now HTML.
    label->setProperty("plainText", text);
    // The handler owns copies of the spans and the callback, and ends with the label. A link that
    // is not a number in range, or a missing callback, makes the tap do nothing.
    QObject::connect(label, &QLabel::linkActivated, label, [spans, onWordTap](const QString &href) {
        bool ok = false;
        const qsizetype n = href.mid(2).toLongLong(&ok);
        if (ok && n >= 0 && n < spans.size() && onWordTap)
            onWordTap(spans[n].text);
    });
    return label;
}

// The text is taken by value because the coroutine goes on after its caller has returned; a
// reference could dangle across the wait. Blank text ends it before any haptic, log line or
// speech.
QCoro::Task<> DictionaryResultWidgetUtils::_playPronunciation(QString text)
{
    if (text.trimmed().isEmpty())
        co_return;
    fw::Clock &clock = fw::Clock::instance();
    // Every delay logged below is measured from this one reading.
    const qint64 t0 = clock.nowMs();
    resultLog(QStringLiteral(u"[性能追踪] 用户点击播放按钮 - 时间戳: %1").arg(t0));
    if (auto *haptics = fw::Container::instance().tryFind<HapticFeedbackService>())
        haptics->lightImpact();
    // One language is chosen for the whole text, so a mixed sentence that passes the Reroror test
    // is spoken as "ru" throughout.
    const QString language = _isRerororText(text) ? QStringLiteral("ru") : QStringLiteral("zh");
    QString failure;
    try {
        resultLog(QStringLiteral(u"[性能追踪] 准备调用 speak() - 点击到调用延迟: %1ms").arg(clock.nowMs() - t0));
        HybridTtsService *tts = fw::Container::instance().tryFind<HybridTtsService>();
        // Thrown inside the try block, so a missing service takes the same path as a failed speak
        // call: the log, then the toast.
        if (!tts)
            throw std::runtime_error("HybridTtsService is not registered");
        auto speak = tts->speak(text, language);
        co_await std::move(speak);
        resultLog(QStringLiteral(u"[性能追踪] speak() 调用完成 - 总耗时: %1ms, 播放发音: %2 (语言: %3)")
                      .arg(clock.nowMs() - t0)
                      .arg(text, language));
    } catch (const std::exception &e) {
        // The message is only kept here; reporting waits until the handler has been left, and an
        // empty string marks success.
        failure = QString::fromUtf8(e.what());
    }
    if (failure.isEmpty())
        co_return;
    LogUtils::printErrorStack(QStringLiteral(u"播放异常: %1 (总耗时: %2ms)").arg(failure).arg(clock.nowMs() - t0),
        QString(), QStringLiteral("DictionaryResultWidget._playPronunciation"));
    ToastUtils::showError(QStringLiteral(u"播放时出现错误，请稍后重试"));
}

QWidget *DictionaryResultWidgetUtils::playButton(const QString &text, int size)
{
    AudioPlayButton::Params params;
    params.size = size;
    params.icon = Icons::volume_up;
    QColor end = DesignTokens::primary();
    end.setAlphaF(0.8);
    params.gradientColors = { DesignTokens::primary(), end };
    // A plain lambda that returns the task: the text is copied into the coroutine's own parameter,
    // so playback does not lean on this capture staying alive.
    params.onTap = [text]() -> QCoro::Task<> { return _playPronunciation(text); };
    auto *button = new AudioPlayButton(params);
    button->setObjectName(QStringLiteral("playButton"));
    return button;
}

// There are three states. While checking, a spinner stands in for the heart and nothing can be
// clicked; while toggling, the heart is shown but disabled; otherwise a click runs the host's
// handler, if there is one.
QWidget *DictionaryResultWidgetUtils::_buildFavoriteButton(const DictionaryResultInputs &inputs)
{
    const bool dark = DesignTokens::isDark();
    const QColor pink = QColor::fromRgba(DictionaryPalette::favouritePink);
    const QColor grey = QColor::fromRgba(DictionaryPalette::grey600);
    QWidget *content = nullptr;
    if (inputs.isCheckingFavorite) {
        auto *box = new QWidget;
        auto *layout = new QHBoxLayout(box);
        // Margins of 10 on both sides of the 20 pixel spinner fill the same 40 pixels as the
        // heart, so a change of state does not shift the layout.
        layout->setContentsMargins(10, 10, 10, 10);
        layout->addWidget(new ProgressSpinner(20, 2, inputs.isFavorited ? pink : grey));
        content = box;
    } else {
        auto *heart = new GlyphButton(
            inputs.isFavorited ? Icons::favorite : Icons::favorite_border, 22, inputs.isFavorited ? pink : grey, 40);
        heart->setEnabled(!inputs.isTogglingFavorite && bool(inputs.onToggleFavorite));
        if (!inputs.isTogglingFavorite && inputs.onToggleFavorite) {
            auto toggle = inputs.onToggleFavorite;
            QObject::connect(heart, &GlyphButton::clicked, heart, [toggle] { toggle(); });
        }
        content = heart;
    }
    content->setFixedSize(40, 40);
    const QColor tint = DictionaryPalette::withAlpha(inputs.isFavorited ? pink : grey, dark ? 0.18 : 0.1);
    QWidget *box = MorphologyCardParts::tintedBox(content, tint);
    // The object name tells the favourite state, also while the spinner is showing.
    box->setObjectName(inputs.isFavorited ? QStringLiteral("favoriteOn") : QStringLiteral("favoriteOff"));
    box->setProperty("tappable", !inputs.isCheckingFavorite && !inputs.isTogglingFavorite);
    return box;
}

// An empty action still gives a button; the test in the handler makes its click do nothing, where
// calling an empty std::function would throw.
QWidget *DictionaryResultWidgetUtils::_buildHeaderActionButton(
    IconName icon, std::function<void()> action, const QString &name)
{
    const bool dark = DesignTokens::isDark();
    auto *button = new GlyphButton(icon, 18, DictionaryPalette::secondaryText(dark), 32);
    button->setObjectName(name);
    QObject::connect(button, &GlyphButton::clicked, button, [action] {
        if (action)
            action();
    });
    return button;
}

// Both pages are built once and only the visible one changes, so the card need not be rebuilt when
// copying starts or ends. The fixed size keeps the header steady during the switch.
QWidget *DictionaryResultWidgetUtils::_buildCopyButton(const DictionaryResultInputs &inputs)
{
    const bool dark = DesignTokens::isDark();
    auto *box = new QWidget;
    box->setFixedSize(32, 32);
    auto *stack = new QStackedLayout(box);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->addWidget(_buildHeaderActionButton(Icons::content_copy, inputs.onCopyAll, QStringLiteral("copyButton")));
    // A stacked layout stretches its page to the full area, so the spinner sits in a box of its
    // own that keeps it centred.
    auto *busyBox = new QWidget;
    auto *busyLayout = new QHBoxLayout(busyBox);
    busyLayout->setContentsMargins(0, 0, 0, 0);
    auto *spinner = new ProgressSpinner(18, 2, DictionaryPalette::secondaryText(dark));
    spinner->setObjectName(QStringLiteral("copyBusy"));
    busyLayout->addWidget(spinner, 0, Qt::AlignCenter);
    stack->addWidget(busyBox);
    if (auto *controller = fw::Container::instance().tryFind<DictionaryController>()) {
        // The indices follow the order of the addWidget calls above: 0 is the copy button, 1 the
        // spinner.
        const auto show = [stack](bool busy) { stack->setCurrentIndex(busy ? 1 : 0); };
        // Sets the page for a copy already under way when the card is built; later changes go
        // through the same lambda. With no controller the first page added, the copy button, stays
        // on show.
        show(controller->isCopying());
        fw::ever(controller->isCopying, box, show);
    }
    return box;
}

QLabel *DictionaryResultWidgetUtils::bodyText(const QString &text, qreal pixelSize, int weight, const QColor &colour)
{
    QLabel *label = MorphologyCardParts::label(text, pixelSize, weight, colour, true);
    label->setWordWrap(true);
    return label;
}

QWidget *DictionaryResultWidgetUtils::heading(IconName icon, const QString &title)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(new GlyphIcon(icon, 20, DesignTokens::primary()));
    layout->addWidget(
        MorphologyCardParts::label(title, 16, QFont::DemiBold, DictionaryPalette::primaryText(DesignTokens::isDark())));
    layout->addStretch(1);
    return row;
}

// The name is set on the outer card and not on the inner widget, so a search by object name finds
// the whole card.
QWidget *DictionaryResultWidgetUtils::card(QWidget *inner, const QString &name)
{
    QWidget *card = MorphologyCardParts::solidCard(inner);
    card->setObjectName(name);
    return card;
}
