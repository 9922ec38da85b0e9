/*
 * Drives HybridTtsService from a test page whose constructor lays out the widgets, fills the
 * status and engine cards and wires the buttons to coroutines. Coroutines that call the service do
 * so inside a try block, reach the page after an await only through a QPointer, and turn a result
 * or an exception into a text for setStatus. The two speaking tests and the stop action share
 * _isTesting, which setTesting keeps in step with the busy state of both speaking buttons. The
 * engine card does not depend on the tests: it is filled once and then follows the service's
 * observables.
 */
#include "modules/dev/tts_test_page.h"

#include "design/app_icon.h"
#include "design/design_tokens.h"
#include "design/palette.h"
#include "design/theme_watch.h"
#include "framework/async.h"
#include "framework/container.h"
#include "framework/observable.h"
#include "global/services/tts/hybrid_tts_service.h"
#include "global/services/tts/tts_audio_player.h"
#include "modules/dev/views/dev_action_button.h"
#include "widgets/app_bar_factory.h"

#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Colours the text through the palette rather than a style sheet, so ttsTestPageSetColour can
// later swap that one role and leave font and wrapping alone.
QLabel *ttsTestPageTextLabel(const QString &text, int px, QColor colour, int weight = QFont::Normal)
{
    auto *label = new QLabel(text);
    QFont font = label->font();
    font.setPixelSize(px);
    font.setWeight(QFont::Weight(weight));
    label->setFont(font);
    label->setWordWrap(true);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, colour);
    label->setPalette(pal);
    return label;
}

QFrame *ttsTestPageCard()
{
    auto *frame = new QFrame;
    // The name is what the selector in ttsTestPageStyleCard matches. QLabel derives from QFrame,
    // so a plain QFrame selector would also put the border and rounding on the labels inside the
    // card.
    frame->setObjectName(QStringLiteral("TtsTestCard"));
    return frame;
}

void ttsTestPageStyleCard(QFrame *frame, QColor background, QColor border)
{
    // HexArgb writes the alpha first, as in #1affffff, so translucent card colours survive the
    // trip through the style sheet. QColor's default name() would drop the alpha.
    frame->setStyleSheet(
        QStringLiteral("QFrame#TtsTestCard { background: %1; border: 1px solid %2; border-radius: 8px; }")
            .arg(background.name(QColor::HexArgb), border.name(QColor::HexArgb)));
}

void ttsTestPageSetColour(QLabel *label, QColor colour)
{
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, colour);
    label->setPalette(pal);
}

// Arguments fill the placeholders by number, not by position in the text: %1 is the normal fill,
// %2 the pressed fill and %3 the label colour. The radius of 20 is half the minimum height of 40,
// which gives fully round ends. darker(115) divides the HSV value by 1.15, so a value of 230
// becomes 200 while the button is held.
QPushButton *raisedButton(const QString &label)
{
    auto *button = new QPushButton(label);
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(40);
    const QColor primary = DesignTokens::primary();
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %3; border: none; border-radius: 20px;"
                                         " font-size: 14px; } QPushButton:pressed { background: %2; }")
                              .arg(primary.name(), primary.darker(115).name(), Palette::css(Qt::white)));
    return button;
}

} // namespace

// Creates every widget before the closing calls, because setStatus, bindEngineCard and applyTheme
// dereference the label, card and field pointers without a null check.
TtsTestPage::TtsTestPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TtsTestPage"));
    // Without this a plain child widget does not paint its Window colour, and the background that
    // applyTheme puts in the palette would not show.
    setAutoFillBackground(true);
    const bool dark = DesignTokens::isDark();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(AppBarFactory::simple(QStringLiteral("TTS测试")));

    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    auto *content = new QWidget;
    content->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);

    const QColor mainText = DesignTokens::mainText(dark);

    // 1. Status box.
    m_statusBox = ttsTestPageCard();
    auto *statusLayout = new QVBoxLayout(m_statusBox);
    statusLayout->setContentsMargins(12, 12, 12, 12);
    // Starts empty; the setStatus call at the end of the constructor fills it.
    m_statusLabel = ttsTestPageTextLabel(QString(), 15, mainText, QFont::Medium);
    statusLayout->addWidget(m_statusLabel);
    column->addWidget(m_statusBox);

    // 2. Engine card.
    m_engineCard = ttsTestPageCard();
    auto *engineLayout = new QVBoxLayout(m_engineCard);
    engineLayout->setContentsMargins(12, 12, 12, 12);
    engineLayout->setSpacing(6);
    m_engineLabel = ttsTestPageTextLabel(QString(), 14, mainText);
    m_systemLabel = ttsTestPageTextLabel(QString(), 14, DesignTokens::secondaryText(dark));
    engineLayout->addWidget(m_engineLabel);
    engineLayout->addWidget(m_systemLabel);
    column->addWidget(m_engineCard);

    // 3. Test text.
    m_textCaption = ttsTestPageTextLabel(QStringLiteral("测试文本"), 13, DesignTokens::secondaryText(dark));
    column->addWidget(m_textCaption);
    _textController = new QPlainTextEdit;
    _textController->setObjectName(QStringLiteral("TtsTestText"));
    _textController->setPlaceholderText(QStringLiteral("输入要测试的文本..."));
    // Tab moves on to the next control instead of entering a tab character in the text.
    _textController->setTabChangesFocus(true);
    QFont fieldFont = _textController->font();
    fieldFont.setPixelSize(15);
    _textController->setFont(fieldFont);
    // The field is fixed at three text lines plus 24 pixels for padding and frame: a line spacing
    // of 18 gives 54 + 24 = 78 pixels. Longer text scrolls inside it.
    const int lines = QFontMetrics(fieldFont).lineSpacing() * 3;
    _textController->setFixedHeight(lines + 24);
    column->addWidget(_textController);

    // 4. Language buttons.
    auto *languages = new QHBoxLayout;
    languages->setSpacing(12);
    m_russian = raisedButton(QStringLiteral("俄语"));
    m_chinese = raisedButton(QStringLiteral("中文"));
    // Equal stretch factors give both language buttons the same width whatever their labels.
    languages->addWidget(m_russian, 1);
    languages->addWidget(m_chinese, 1);
    column->addLayout(languages);
    // Passing the page as context object ends the connection with the page, so the captured
    // pointer is not used after its destruction. The same holds for the connections below.
    connect(m_russian, &QPushButton::clicked, this, [this] { chooseLanguage(russianSample, QStringLiteral("ru")); });
    connect(m_chinese, &QPushButton::clicked, this, [this] { chooseLanguage(chineseSample, QStringLiteral("zh")); });

    // 5-8. Actions.
    using B = DevActionButton;
    m_system = new B(QStringLiteral("测试系统TTS"), Icons::volume_up, B::Look::raised);
    m_edge = new B(QStringLiteral("测试Edge TTS"), Icons::cloud, B::Look::raised);
    m_connection = new B(QStringLiteral("测试连接"), Icons::wifi, B::Look::outlined);
    m_clear = new B(QStringLiteral("清理缓存"), Icons::clear, B::Look::outlined);
    m_stop = new B(QStringLiteral("停止播放"), Icons::stop, B::Look::raised);
    column->addWidget(m_system);
    column->addWidget(m_edge);
    auto *tools = new QHBoxLayout;
    tools->setSpacing(12);
    tools->addWidget(m_connection, 1);
    tools->addWidget(m_clear, 1);
    column->addLayout(tools);
    column->addWidget(m_stop);
    // Takes up the spare height, so the controls stay together at the top on a tall window.
    column->addStretch(1);

    // The click only starts the coroutine; start detaches it, and the string names the origin of
    // the detached task.
    connect(m_system, &QPushButton::clicked, this,
        [this] { start(_testSystemTts(), QStringLiteral("TtsTestPage.system")); });
    connect(m_edge, &QPushButton::clicked, this, [this] { start(_testEdgeTts(), QStringLiteral("TtsTestPage.edge")); });
    connect(m_connection, &QPushButton::clicked, this,
        [this] { start(_testConnection(), QStringLiteral("TtsTestPage.connection")); });
    connect(m_clear, &QPushButton::clicked, this,
        [this] { start(_clearCache(), QStringLiteral("TtsTestPage.clearCache")); });
    connect(m_stop, &QPushButton::clicked, this, [this] { start(stopSpeaking(), QStringLiteral("TtsTestPage.stop")); });

    // Set once the content's layout is complete, as QScrollArea requires for the widget to show
    // properly. The scroll area takes ownership of it.
    scroll->setWidget(content);
    layout->addWidget(scroll, 1);

    _textController->setPlainText(russianSample);
    // Puts the member's initial text into the label, so the wording before the first action is
    // kept in one place.
    setStatus(_status);
    bindEngineCard();
    // Runs once by hand, since the subscription on the next line covers later theme changes only.
    applyTheme();
    ThemeWatch::onThemeChanged(this, [this] { applyTheme(); });
}

// Labels get their colour through the palette, while the cards and the field need style sheets for
// border and radius. The page's own palette is copied first, so only its Window role changes.
void TtsTestPage::applyTheme()
{
    const bool dark = DesignTokens::isDark();
    const QColor primary = DesignTokens::primary();
    const QColor mainText = DesignTokens::mainText(dark);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, DesignTokens::pageBackground(dark));
    setPalette(pal);
    // The status card is a tint of the primary colour: alpha 26 of 255 is about 10 percent for the
    // fill, and 80 of 255 about 31 percent for the border.
    ttsTestPageStyleCard(m_statusBox, QColor(primary.red(), primary.green(), primary.blue(), 26),
        QColor(primary.red(), primary.green(), primary.blue(), 80));
    ttsTestPageStyleCard(m_engineCard, DesignTokens::cardColor(dark), DesignTokens::cardBorder(dark));
    ttsTestPageSetColour(m_statusLabel, mainText);
    ttsTestPageSetColour(m_engineLabel, mainText);
    ttsTestPageSetColour(m_systemLabel, DesignTokens::secondaryText(dark));
    ttsTestPageSetColour(m_textCaption, DesignTokens::secondaryText(dark));
    // Focus is shown by a border of 2 pixels in the primary colour in place of the 1 pixel one.
    _textController->setStyleSheet(
        QStringLiteral("QPlainTextEdit { border: 1px solid %1; border-radius: 4px; padding: 6px;"
                       " background: %2; color: %3; } QPlainTextEdit:focus { border: 2px solid %4; }")
            .arg(DesignTokens::secondaryText(dark).name(), DesignTokens::cardColor(dark).name(), mainText.name(),
                primary.name()));
}

TtsTestPage::~TtsTestPage() = default;

QString TtsTestPage::text() const
{
    return _textController->toPlainText();
}

void TtsTestPage::setText(const QString &text)
{
    _textController->setPlainText(text);
}

// The coroutines call this inside their try blocks, so a missing registration becomes an error
// text, or is ignored when stopping. Code that must work without the service uses tryFind instead.
HybridTtsService &TtsTestPage::service()
{
    return fw::Container::instance().find<HybridTtsService>();
}

// Takes over the task by value, so a button handler can return at once while the work goes on.
void TtsTestPage::start(QCoro::Task<> task, const QString &where)
{
    fw::fireAndForget(std::move(task), where);
}

// The prefix belongs to the label only: for "准备就绪" the label reads "状态: 准备就绪", while status() and
// the signal carry the bare text.
void TtsTestPage::setStatus(const QString &status)
{
    _status = status;
    m_statusLabel->setText(QStringLiteral("状态: ") + status);
    Q_EMIT statusChanged(status);
}

// The flag and both speaking buttons change together. The flag also stops direct calls to the
// coroutines, which no disabled button can hold back.
void TtsTestPage::setTesting(bool testing)
{
    _isTesting = testing;
    m_system->setBusy(testing);
    m_edge->setBusy(testing);
}

// The sample text is replaced first, so the button still has an effect when no service is
// registered. The language change is detached, and its outcome does not reach the status card.
void TtsTestPage::chooseLanguage(const QString &text, const QString &language)
{
    _textController->setPlainText(text);
    HybridTtsService *tts = fw::Container::instance().tryFind<HybridTtsService>();
    if (!tts)
        return;
    fw::fireAndForget(tts->setLanguage(language), QStringLiteral("TtsTestPage.setLanguage"));
}

// Fills the card before subscribing, so it has content even when nothing changes later. With no
// service at this moment there is nothing to observe, and the card keeps "未初始化" and "否". Each
// observable is checked on its own because either pointer may be null.
void TtsTestPage::bindEngineCard()
{
    refreshEngineCard();
    HybridTtsService *tts = fw::Container::instance().tryFind<HybridTtsService>();
    if (!tts)
        return;
    if (const auto *engine = tts->currentEngine())
        fw::ever(*engine, this, [this](const TtsEngineType &) { refreshEngineCard(); });
    if (const auto *system = tts->isSystemTtsAvailable())
        fw::ever(*system, this, [this](const bool &) { refreshEngineCard(); });
}

// Reads both values again on each call, so it does not matter which observable changed. A missing
// service or a null observable shows as "未初始化" for the engine and "否" for availability.
void TtsTestPage::refreshEngineCard()
{
    HybridTtsService *tts = fw::Container::instance().tryFind<HybridTtsService>();
    const auto *engine = tts ? tts->currentEngine() : nullptr;
    const auto *system = tts ? tts->isSystemTtsAvailable() : nullptr;
    m_engineLabel->setText(
        QStringLiteral("当前引擎: ") + (engine ? ttsEngineTypeName(engine->value()) : QStringLiteral("未初始化")));
    m_systemLabel->setText(
        QStringLiteral("系统TTS可用: ") + (system && system->value() ? QStringLiteral("是") : QStringLiteral("否")));
}

// Passes false, which leaves the engine choice alone: the text is spoken by whichever engine the
// service currently uses.
QCoro::Task<> TtsTestPage::_testSystemTts()
{
    auto test = speakTest(QPointer<TtsTestPage>(this), false);
    co_await std::move(test);
}

// Passes true, so speakTest switches the service to the Edge engine before speaking.
QCoro::Task<> TtsTestPage::_testEdgeTts()
{
    auto test = speakTest(QPointer<TtsTestPage>(this), true);
    co_await std::move(test);
}

// Static and given a QPointer, so the part after the await cannot reach the page through an
// implicit this. It returns without touching the status when the field is empty or a test is
// running. Otherwise it marks the page busy, speaks, and reports one of three outcomes: true,
// false or an exception.
QCoro::Task<> TtsTestPage::speakTest(QPointer<TtsTestPage> self, bool edge)
{
    // Copied before the await, so edits made during playback do not affect the running test.
    const QString text = self->text();
    // The buttons are disabled meanwhile; a direct call must not start a second test either.
    if (text.isEmpty() || self->_isTesting)
        co_return;
    self->setTesting(true);
    self->setStatus(edge ? QStringLiteral("使用Edge TTS播放...") : QStringLiteral("使用默认TTS引擎播放..."));
    QString status;
    try {
        HybridTtsService &tts = service();
        // Must come before speak for the text to go to that engine. Nothing here switches back, so
        // the choice outlasts the test.
        if (edge)
            tts.setEngineType(TtsEngineType::edgeTts);
        auto speaking = tts.speak(text);
        const bool ok = co_await std::move(speaking);
        if (edge)
            status = ok ? QStringLiteral("Edge TTS播放成功") : QStringLiteral("Edge TTS播放失败");
        else
            status = ok ? QStringLiteral("默认引擎播放成功") : QStringLiteral("默认引擎播放失败");
    } catch (...) {
        // The text is only stored here; the page is touched after the check below, which both the
        // normal and the failing path go through.
        status = (edge ? QStringLiteral("Edge TTS错误: ") : QStringLiteral("TTS错误: "))
            + fw::describeException(std::current_exception());
    }
    // The page may have been closed during playback, and its widgets are gone with it.
    if (!self)
        co_return;
    // The status goes out before the busy state ends, so a statusChanged listener still sees
    // isTesting() as true at this point. stopSpeaking uses the opposite order.
    self->setStatus(status);
    self->setTesting(false);
}

// Leaves _isTesting alone, so it neither blocks the speaking tests nor waits for them. They share
// one status line, where the last writer wins.
QCoro::Task<> TtsTestPage::_testConnection()
{
    QPointer<TtsTestPage> self(this);
    setStatus(QStringLiteral("测试Edge TTS连接..."));
    QString status;
    try {
        auto testing = service().testEdgeTtsConnection();
        const bool ok = co_await std::move(testing);
        status = ok ? QStringLiteral("Edge TTS连接正常") : QStringLiteral("Edge TTS连接失败");
    } catch (...) {
        status = QStringLiteral("连接测试失败: ") + fw::describeException(std::current_exception());
    }
    if (self)
        self->setStatus(status);
}

QCoro::Task<> TtsTestPage::_clearCache()
{
    QPointer<TtsTestPage> self(this);
    setStatus(QStringLiteral("清理缓存..."));
    // Starts as the success text, since clearing returns no value: only an exception replaces it.
    QString status = QStringLiteral("缓存清理完成");
    try {
        auto clearing = service().clearCache();
        co_await std::move(clearing);
    } catch (...) {
        status = QStringLiteral("缓存清理失败: ") + fw::describeException(std::current_exception());
    }
    if (self)
        self->setStatus(status);
}

// Ends the busy state itself instead of waiting for the speaking test to finish, so both speaking
// buttons are enabled again as soon as the stop request is done, even when that request threw.
QCoro::Task<> TtsTestPage::stopSpeaking()
{
    QPointer<TtsTestPage> self(this);
    try {
        auto stopping = service().stop();
        co_await std::move(stopping);
    } catch (...) {
        // stop never throws; a missing service leaves nothing to stop.
    }
    if (!self)
        co_return;
    self->setTesting(false);
    self->setStatus(QStringLiteral("播放已停止"));
}
