/*
 * Builds the language and voice panel and runs the bottom sheets behind its two tiles. A tap
 * starts a detached coroutine that awaits pick(), which shows the sheet and completes with a row's
 * key or nothing. A chosen language, or a voice for an online engine, goes out through the
 * callbacks; with the sherpaOnnx engine the voice sheet offers model variants and writes the
 * choice straight to SherpaOnnxTtsService. The panel keeps the values it was constructed with: a
 * choice does not change m_language or m_voice here, and the tile subtitles are written in the
 * constructor.
 */
#include "modules/mine/widgets/tts/tts_language_voice_selector.h"

#include "design/app_icon.h"
#include "design/design_tokens.h"
#include "design/palette.h"
#include "framework/app_window.h"
#include "framework/async.h"
#include "framework/container.h"
#include "framework/modal_layer.h"
#include "framework/navigator.h"
#include "global/services/tts/sherpa_onnx_tts_service.h"
#include "utils/toast_utils.h"
#include "widgets/glyph_icon.h"
#include "widgets/grow_with_text.h"
#include "widgets/settings/settings_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Lays an icon, a title over a subtitle, and a chevron inside a push button, so the whole row is
// one click target. Colours are fixed from `dark` at construction; a theme change does not reach a
// finished tile through this function.
QPushButton *pickerTile(IconName glyph, const QString &title, const QString &subtitle, bool dark)
{
    auto *b = new QPushButton;
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; text-align: left; }"));
    auto *row = new QHBoxLayout(b);
    row->setContentsMargins(4, 4, 4, 4);
    row->addWidget(new GlyphIcon(glyph, 22, DesignTokens::primary()));
    auto *texts = new QVBoxLayout;
    texts->addWidget(settingsui::label(title, settingsui::font(14, QFont::DemiBold), settingsui::titleColour(dark)));
    auto *sub = settingsui::label(subtitle, settingsui::font(12), settingsui::subtitleColour(dark));
    sub->setObjectName(QStringLiteral("PickerSubtitle"));
    texts->addWidget(sub);
    row->addLayout(texts, 1);
    row->addWidget(new GlyphIcon(Icons::chevron_right, 16, settingsui::subtitleColour(dark)));
    // A push button takes its size hint from its own text and icon, both empty here, and ignores a
    // layout placed on it, so the tile has to be sized from that layout separately.
    GrowWithText::sizeOfLayout(b, 56);
    return b;
}

/// A bottom sheet listing `rows`; completes with the chosen key, or nothing.
QCoro::Task<std::optional<QString>> pick(QList<QPair<QString, QString>> rows, QString current)
{
    // Without a current window there is no modal layer to present on, so the caller gets the same
    // empty answer as for a dismissed sheet. This comes before any widget is created, so nothing
    // is left without an owner.
    fw::AppWindow *window = fw::AppWindow::current();
    if (!window)
        co_return std::nullopt;
    const bool dark = DesignTokens::isDark();
    auto *sheet = new QWidget;
    sheet->setObjectName(QStringLiteral("TtsPickerSheet"));
    sheet->setAttribute(Qt::WA_StyledBackground);
    // The id selector keeps the background and rounded corners on the sheet itself; a rule without
    // a selector would also apply to the handle, the list and the rows.
    sheet->setStyleSheet(QStringLiteral("#TtsPickerSheet { background: %1; border-top-left-radius: 16px; "
                                        "border-top-right-radius: 16px; }")
                             .arg(settingsui::css(DesignTokens::cardColor(dark))));
    auto *column = new QVBoxLayout(sheet);
    column->setContentsMargins(16, 8, 16, 16);
    auto *handle = new QWidget;
    handle->setFixedSize(36, 4);
    handle->setAttribute(Qt::WA_StyledBackground);
    handle->setStyleSheet(
        QStringLiteral("background: %1; border-radius: 2px;").arg(settingsui::css(QColor(Palette::slate300))));
    column->addWidget(handle, 0, Qt::AlignHCenter);
    auto *list = new QWidget;
    auto *items = new QVBoxLayout(list);
    fw::ModalLayer *modal = window->modalLayer();
    // Each row pairs the key that is returned with the label that is shown. The row whose key
    // equals `current` gets the checked radio icon, the primary colour and bold text; if no key
    // matches, no row is marked.
    for (const auto &[key, label] : rows) {
        auto *b = new QPushButton(label);
        const QColor rowColour = key == current ? DesignTokens::primary() : settingsui::titleColour(dark);
        b->setIcon(
            AppIcon::icon(key == current ? Icons::radio_button_checked : Icons::radio_button_unchecked, rowColour));
        b->setObjectName(QStringLiteral("TtsPickerRow"));
        b->setMinimumHeight(44);
        settingsui::setFont(b, settingsui::font(14, key == current ? QFont::Bold : QFont::Normal));
        b->setStyleSheet(
            QStringLiteral("QPushButton { text-align: left; border: none; background: transparent; color: %1; }")
                .arg(settingsui::css(rowColour)));
        // The key is copied into the lambda because `rows` and the loop's bindings are not what a
        // later click should depend on. With the sheet as context object the connection ends with
        // the sheet, so the captured sheet pointer is not used after it.
        QObject::connect(b, &QPushButton::clicked, sheet, [modal, sheet, key = key] { modal->close(sheet, key); });
        items->addWidget(b);
    }
    auto *scroll = new QScrollArea;
    // The rows are already in the list's layout at this point: Qt asks for the layout to be in
    // place before setWidget, and the scroll area takes ownership of the list.
    scroll->setWidget(list);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    column->addWidget(scroll);
    fw::ModalOptions options;
    options.style = fw::ModalOptions::Style::BottomSheet;
    // The coroutine is suspended here while the sheet is open. Whatever the caller needs
    // afterwards may have been destroyed in the meantime, which is why the callers check their
    // panel or service again.
    const std::optional<QVariant> chosen = co_await modal->present(sheet, options);
    // Both an absent answer and an invalid QVariant count as no choice, so callers have one empty
    // case to handle.
    if (!chosen || !chosen->isValid())
        co_return std::nullopt;
    co_return chosen->toString();
}

// Keys and labels of the offline models for a language: "ru" gives irina, ruslan and dmitri,
// anything else gives default and alt. The keys are handed to the service setters as they are and
// compared as literals in _offlineModelSubtitle, so a new variant has to be added in both places.
TtsVoiceList variantsFor(const QString &language)
{
    if (language == QLatin1String("ru"))
        return { { QStringLiteral("irina"), QStringLiteral("irina（默认）") },
            { QStringLiteral("ruslan"), QStringLiteral("ruslan（备用）") },
            { QStringLiteral("dmitri"), QStringLiteral("dmitri（备用）") } };
    return { { QStringLiteral("default"), QStringLiteral("默认") }, { QStringLiteral("alt"), QStringLiteral("备用") } };
}

} // namespace

TtsLanguageVoiceSelector::TtsLanguageVoiceSelector(QString language, QString voice, TtsEngineType engineType,
    TtsVoiceList voices, std::function<void(QString)> onLanguageChanged, std::function<void(QString)> onVoiceChanged,
    QWidget *parent)
    : QWidget(parent), m_language(std::move(language)), m_voice(std::move(voice)), m_engine(engineType),
      m_voices(std::move(voices)), m_onLanguageChanged(std::move(onLanguageChanged)),
      m_onVoiceChanged(std::move(onVoiceChanged))
{
    const bool dark = DesignTokens::isDark();
    setObjectName(QStringLiteral("TtsLanguageVoiceSelector"));
    // A QWidget subclass does not paint a stylesheet background without this attribute, and the
    // panel would lose its rounded card.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(
        QStringLiteral("#TtsLanguageVoiceSelector { background: %1; border-radius: 16px; }")
            .arg(settingsui::css(dark ? Palette::withAlpha(Qt::white, 12) : Palette::withAlpha(Qt::white, 160))));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(14, 12, 14, 8);
    column->addWidget(settingsui::label(
        QStringLiteral("🌐 语言与发音"), settingsui::font(13, QFont::DemiBold), settingsui::titleColour(dark)));
    QPushButton *languageTile = pickerTile(Icons::language, QStringLiteral("语言"), languageSubtitle(), dark);
    languageTile->setObjectName(QStringLiteral("TtsLanguageTile"));
    QPushButton *voiceTile = pickerTile(Icons::record_voice_over, QStringLiteral("发音"), voiceSubtitle(), dark);
    voiceTile->setObjectName(QStringLiteral("TtsVoiceTile"));
    connect(languageTile, &QPushButton::clicked, this, &TtsLanguageVoiceSelector::showLanguagePicker);
    connect(voiceTile, &QPushButton::clicked, this, &TtsLanguageVoiceSelector::showVoicePicker);
    column->addWidget(languageTile);
    column->addWidget(voiceTile);
}

// Only "ru" and "zh" have a readable label; any other code is returned unchanged, so "en" would
// show as "en".
QString TtsLanguageVoiceSelector::languageLabel(const QString &code)
{
    if (code == QLatin1String("ru"))
        return QStringLiteral("俄语 (ru)");
    if (code == QLatin1String("zh"))
        return QStringLiteral("中文 (zh)");
    return code;
}

// With the offline engine m_voice and m_voices are ignored and the service's model variant
// decides. Otherwise the label of the first entry with the id m_voice wins; an id that is not in
// the list is shown raw, and an empty one reads as the default.
QString TtsLanguageVoiceSelector::voiceSubtitle() const
{
    if (m_engine == TtsEngineType::sherpaOnnx)
        return _offlineModelSubtitle();
    for (const auto &[id, label] : m_voices)
        if (id == m_voice)
            return label;
    return m_voice.isEmpty() ? QStringLiteral("默认") : m_voice;
}

// Reads the variant from the service on each call. Without the service, or with a variant the code
// does not know, the text falls back to the language's default model: for "ru" only ruslan and
// dmitri are named, everything else reads as irina.
QString TtsLanguageVoiceSelector::_offlineModelSubtitle() const
{
    SherpaOnnxTtsService *sherpa = SherpaOnnxTtsService::to();
    if (m_language == QLatin1String("ru")) {
        const QString v = sherpa ? sherpa->ruModelVariant() : QStringLiteral("irina");
        if (v == QLatin1String("ruslan") || v == QLatin1String("dmitri"))
            return QStringLiteral("俄语模型：") + v;
        return QStringLiteral("俄语模型：irina（默认）");
    }
    if (m_language == QLatin1String("zh")) {
        const QString v = sherpa ? sherpa->zhModelVariant() : QStringLiteral("default");
        return v == QLatin1String("alt") ? QStringLiteral("中文模型：备用") : QStringLiteral("中文模型：默认");
    }
    return QStringLiteral("当前语言不支持切换");
}

void TtsLanguageVoiceSelector::showLanguagePicker()
{
    // The lambda captures nothing and takes its state as parameters, because parameters are copied
    // into the coroutine frame while captures live in the lambda object, which is gone by the time
    // the sheet closes. The same form is used in showVoicePicker.
    fw::fireAndForget(
        [](QPointer<TtsLanguageVoiceSelector> self, QString current) -> QCoro::Task<> {
            QList<QPair<QString, QString>> rows = { { QStringLiteral("ru"), languageLabel(QStringLiteral("ru")) },
                { QStringLiteral("zh"), languageLabel(QStringLiteral("zh")) } };
            const std::optional<QString> chosen = co_await pick(rows, current);
            // The panel may have been destroyed while the sheet was open, so `self` is tested
            // before its callback is read; the callback itself may be empty, and calling an empty
            // std::function throws.
            if (chosen && self && self->m_onLanguageChanged)
                self->m_onLanguageChanged(*chosen);
        }(QPointer<TtsLanguageVoiceSelector>(this), m_language),
        QStringLiteral("TtsLanguageVoiceSelector._showLanguagePicker"));
}

// Takes one of three ways: model variants for the offline engine, a toast when an online engine
// has no voices, or a sheet of the given voices. The offline way holds no pointer to the panel and
// calls no callback, so a choice is applied even if the panel has gone.
void TtsLanguageVoiceSelector::showVoicePicker()
{
    if (m_engine == TtsEngineType::sherpaOnnx) {
        fw::fireAndForget(
            [](QString language) -> QCoro::Task<> {
                SherpaOnnxTtsService *sherpa = SherpaOnnxTtsService::to();
                const bool ru = language == QLatin1String("ru");
                const QString current = sherpa ? (ru ? sherpa->ruModelVariant() : sherpa->zhModelVariant()) : QString();
                const std::optional<QString> chosen = co_await pick(variantsFor(language), current);
                // Looked up again after the wait, since the pointer taken before the sheet opened
                // may no longer be valid.
                sherpa = SherpaOnnxTtsService::to();
                if (!chosen || !sherpa)
                    co_return;
                if (ru)
                    sherpa->setRuModelVariant(*chosen);
                else
                    sherpa->setZhModelVariant(*chosen);
            }(m_language),
            QStringLiteral("TtsLanguageVoiceSelector._showVoicePicker"));
        return;
    }
    // Checked after the offline branch, because that branch brings its own list and works with an
    // empty m_voices.
    if (m_voices.isEmpty()) {
        ToastUtils::showInfo(QStringLiteral("当前语言暂无可选发音"));
        return;
    }
    fw::fireAndForget(
        [](QPointer<TtsLanguageVoiceSelector> self, TtsVoiceList voices, QString current) -> QCoro::Task<> {
            const std::optional<QString> chosen = co_await pick(voices, current);
            if (chosen && self && self->m_onVoiceChanged)
                self->m_onVoiceChanged(*chosen);
        }(QPointer<TtsLanguageVoiceSelector>(this), m_voices, m_voice),
        QStringLiteral("TtsLanguageVoiceSelector._showVoicePicker"));
}
