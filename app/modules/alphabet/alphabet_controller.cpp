/*
 * Keeps the alphabet page's letters, position, filter and settings, and voices letters and example
 * words. onInit fills the letters from a JSON table and then reads the saved choices. Moving to a
 * letter marks it learned, emits updated and queues a delayed playback, which tries a recording
 * first and falls back to speech synthesis. Playback and preloading are coroutines that may
 * outlive the page, so they work on local copies and check a guarded pointer before touching the
 * controller again. Settings and progress change in memory first and are saved only when storage
 * is ready.
 */
#include "modules/alphabet/alphabet_controller.h"

#include "framework/async.h"
#include "framework/clock.h"
#include "framework/container.h"
#include "framework/platform/asset_audio_player.h"
#include "global/services/speech_playback.h"
#include "global/services/tts_preload_manager.h"
#include "utils/log_utils.h"
#include "utils/sp_service.h"
#include "utils/toast_utils.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <exception>
#include <stdexcept>

namespace {

const QString alphabetTag = QStringLiteral("AlphabetController");
const QString alphabetLettersResource = QStringLiteral(":/phonetics/alphabet_letters.json");

// A function-local static, so the path exists before its first use whatever the order of static
// initialisation. Empty means the bundled resource is read.
QString &alphabetLettersSource()
{
    static QString path;
    return path;
}

void alphabetLog(const QString &message)
{
    LogUtils::printLog(alphabetTag, message);
}

void alphabetError(const QString &message, const QString &secTag)
{
    LogUtils::printErrorStack(message, QString(), secTag);
}

} // namespace

// Cuts at the first space plus bracket: "дом (house)" has it at 3, so the first three characters,
// "дом", remain. Text without a gloss comes back whole.
QString RerororLetter::exampleWord(const QString &example)
{
    const qsizetype cut = example.indexOf(QLatin1String(" ("));
    return cut < 0 ? example : example.left(cut);
}

QString RerororLetter::exampleGloss(const QString &example)
{
    const qsizetype cut = example.indexOf(QLatin1String(" ("));
    if (cut < 0)
        return {};
    // Skips the space and the bracket: with the cut at 3, "дом (house)" gives "house)" from
    // position 5. The removal below then drops each closing bracket, also one inside the gloss.
    QString gloss = example.mid(cut + 2);
    gloss.remove(QLatin1Char(')'));
    return gloss;
}

// Ё and Й have file names of their own; another letter is its own stem, so the asset names must
// use the same upper-case character.
QString RerororLetter::audioStem(const QString &upperCase)
{
    if (upperCase == QStringLiteral("Ё"))
        return QStringLiteral("E_diaeresis");
    if (upperCase == QStringLiteral("Й"))
        return QStringLiteral("J_short");
    return upperCase;
}

AlphabetController::AlphabetController(std::shared_ptr<SpeechPlayback> speech, QObject *parent)
    : BaseController(parent), m_audioPlayer(fw::AssetAudioPlayer::create()),
      m_speech(speech ? std::move(speech) : makeHybridSpeechPlayback()),
      m_preloadManager(fw::Container::instance().tryFind<TtsPreloadManager>()),
      m_autoPlayScope(std::make_unique<QObject>())
{
}

AlphabetController::~AlphabetController() = default;

// Throws rather than return a partial table; _initializeLetters turns that into an empty page.
// Fields missing from a row become empty strings or false.
QList<RerororLetter> AlphabetController::builtInLetters()
{
    QFile file(alphabetLettersSource().isEmpty() ? alphabetLettersResource : alphabetLettersSource());
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("the built-in letter table is missing");
    const QJsonArray rows = QJsonDocument::fromJson(file.readAll()).object().value(QLatin1String("letters")).toArray();
    QList<RerororLetter> out;
    out.reserve(rows.size());
    for (const QJsonValue &value : rows) {
        const QJsonObject row = value.toObject();
        RerororLetter l;
        l.letter = row.value(QLatin1String("letter")).toString();
        l.upperCase = row.value(QLatin1String("upperCase")).toString();
        l.lowerCase = row.value(QLatin1String("lowerCase")).toString();
        l.ipa = row.value(QLatin1String("ipa")).toString();
        l.pronunciationHint = row.value(QLatin1String("pronunciationHint")).toString();
        for (const QJsonValue &example : row.value(QLatin1String("examples")).toArray())
            l.examples.append(example.toString());
        l.isVowel = row.value(QLatin1String("isVowel")).toBool();
        const QString stem = RerororLetter::audioStem(l.upperCase);
        // The two signs have no recorded voice of their own.
        const bool sign = l.upperCase == QStringLiteral("Ъ") || l.upperCase == QStringLiteral("Ь");
        // An empty human path is the mark audioPathFor looks for, so the signs always get the
        // machine recording.
        l.humanAudioPath = sign ? QString() : QStringLiteral("audio/fayingtwo/") + stem + QStringLiteral(".m4a");
        l.machineAudioPath = QStringLiteral("audio/zimump3/") + stem + QStringLiteral(".mp3");
        out.append(l);
    }
    // Malformed JSON does not throw while parsing: it yields an empty array, and this count is
    // what catches it.
    if (out.size() != 33)
        throw std::runtime_error("the built-in letter table is incomplete");
    return out;
}

// A type other than "human" selects the machine recording, so an unknown saved value still gives a
// sound.
QString AlphabetController::audioPathFor(const RerororLetter &letter, const QString &type)
{
    if (type == QStringLiteral("human") && !letter.humanAudioPath.isEmpty())
        return letter.humanAudioPath;
    return letter.machineAudioPath;
}

void AlphabetController::onInit()
{
    BaseController::onInit();
    // Letters come first; neither step throws on a damaged table or missing storage, so the page
    // opens either way.
    _initializeLetters();
    _loadSettings();
}

void AlphabetController::onClose()
{
    // With the scope gone, _autoPlayLetter returns early, so no new playback is queued while the
    // player is being released.
    m_autoPlayScope.reset();
    if (m_audioPlayer)
        fw::fireAndForget(m_audioPlayer->release(), QStringLiteral("AlphabetController.onClose"));
    BaseController::onClose();
}

// Takes effect at the next builtInLetters call; letters already loaded stay as they are.
void AlphabetController::setLettersResource(const QString &path)
{
    alphabetLettersSource() = path;
}

void AlphabetController::_initializeLetters()
{
    // A damaged table leaves the page empty rather than ending the app.
    try {
        letters.set(builtInLetters());
    } catch (const std::exception &e) {
        alphabetError(QStringLiteral("加载字母表失败: ") + QString::fromUtf8(e.what()),
            QStringLiteral("AlphabetController _initializeLetters"));
        letters.set(QList<RerororLetter>());
    }
}

void AlphabetController::_loadSettings()
{
    // Without ready storage the fields take the same defaults as on a first run: "human",
    // "MarckScript" and no learned letters.
    const SpService *sp = SpService::ready();
    const QString type = sp ? sp->getString(pronunciationTypeKey) : QString();
    const QString font = sp ? sp->getString(handwritingFontKey) : QString();
    pronunciationType.set(type.isEmpty() ? QStringLiteral("human") : type);
    handwritingFont.set(font.isEmpty() ? QStringLiteral("MarckScript") : font);
    learnedLetters.set(sp ? sp->getList(learnedLettersKey) : QStringList());
}

// Counts table letters found in the saved list, not the list's length, so duplicates or unknown
// entries there cannot push the count past the table's size.
int AlphabetController::learnedCount() const
{
    int n = 0;
    for (const RerororLetter &l : letters())
        n += learnedLetters().contains(l.upperCase) ? 1 : 0;
    return n;
}

void AlphabetController::_markLearned()
{
    // A letter counts as learned once its detail has been shown.
    if (letters.isEmpty())
        return;
    const QString letter = currentLetter().upperCase;
    if (learnedLetters().contains(letter))
        return;
    // The check above keeps the list free of duplicates. The whole list is saved each time;
    // without storage the progress lasts only as long as this controller.
    learnedLetters.append(letter);
    if (SpService *sp = SpService::ready())
        fw::fireAndForget(sp->setList(learnedLettersKey, QStringList(learnedLetters().begin(), learnedLetters().end())),
            QStringLiteral("AlphabetController._markLearned"));
}

// Needs a non-empty table, since at() does not tolerate an index out of range. Callers check for
// emptiness first. The reference points into the list, so copy what must survive an await.
const RerororLetter &AlphabetController::currentLetter() const
{
    return letters().at(currentIndex());
}

// Any filter but "vowel" and "consonant" gives the full list. Positions here are not values for
// setCurrentIndex, which counts in the unfiltered letters.
QList<RerororLetter> AlphabetController::filteredLetters() const
{
    const QString filter = currentFilter();
    if (filter != QStringLiteral("vowel") && filter != QStringLiteral("consonant"))
        return letters();
    const bool vowels = filter == QStringLiteral("vowel");
    QList<RerororLetter> out;
    for (const RerororLetter &l : letters())
        if (l.isVowel == vowels)
            out.append(l);
    return out;
}

void AlphabetController::setFilter(const QString &filter)
{
    currentFilter.set(filter);
    Q_EMIT updated();
}

void AlphabetController::setCurrentIndex(int index)
{
    if (index < 0 || index >= letters.size())
        return;
    // The index must be set before _markLearned, which reads the current letter; listeners of
    // updated then see both changes. Choosing the same index again replays the letter.
    currentIndex.set(index);
    _markLearned();
    Q_EMIT updated();
    _autoPlayLetter();
    fw::fireAndForget(
        _preloadCurrentLetterExamples(), QStringLiteral("AlphabetController._preloadCurrentLetterExamples"));
}

void AlphabetController::nextLetter()
{
    // With an empty table the right side is -1, so index 0 returns here too.
    if (currentIndex() >= letters.size() - 1)
        return;
    currentIndex.set(currentIndex() + 1);
    _markLearned();
    Q_EMIT updated();
    _autoPlayLetter();
}

void AlphabetController::previousLetter()
{
    if (currentIndex() <= 0)
        return;
    currentIndex.set(currentIndex() - 1);
    _markLearned();
    Q_EMIT updated();
    _autoPlayLetter();
}

void AlphabetController::_autoPlayLetter()
{
    if (!m_autoPlayScope)
        return;
    // The letter is read when the timer fires, so quick moves each play what is current then.
    fw::Clock::instance().singleShot(autoPlayDelayMs, m_autoPlayScope.get(),
        [this] { fw::fireAndForget(playLetterPronunciation(), QStringLiteral("AlphabetController._autoPlayLetter")); });
}

QCoro::Task<> AlphabetController::playLetterPronunciation()
{
    if (closed() || letters.isEmpty())
        co_return;
    // The controller can be destroyed during an await, so the letter and path are copied now and
    // self is checked after each one.
    QPointer<AlphabetController> self(this);
    const QString letter = currentLetter().letter;
    QString path = audioPathFor(currentLetter(), pronunciationType());
    // The human recordings may not be installed; the machine ones are built with the app.
    if (m_audioPlayer && path == currentLetter().humanAudioPath && !m_audioPlayer->hasAsset(path))
        path = currentLetter().machineAudioPath;
    bool failed = false;
    if (path.isEmpty()) {
        alphabetLog(QStringLiteral("本地音频文件不存在，使用TTS播放: ") + letter);
    } else {
        try {
            alphabetLog(QStringLiteral("播放字母发音: ") + letter + QStringLiteral(", 音频路径: ") + path);
            if (!m_audioPlayer)
                throw std::runtime_error("no audio player");
            fw::AssetAudioPlayer *player = m_audioPlayer.get();
            // Stops the previous letter before starting this one. The player belongs to the
            // controller, so it may be used again only after the check below.
            co_await player->stop();
            if (!self)
                co_return;
            co_await player->play(path);
            if (!self)
                co_return;
            alphabetLog(QStringLiteral("本地音频播放启动: ") + path);
            co_return;
        } catch (...) {
            alphabetError(fw::describeException(std::current_exception()),
                QStringLiteral("AlphabetController playLetterPronunciation"));
            // C++ does not allow co_await inside a catch block, so the failure is noted here and
            // the spoken fallback runs after it.
            failed = true;
        }
    }
    if (failed)
        alphabetLog(QStringLiteral("本地音频播放失败，使用TTS备选: ") + letter);
    co_await _speakLetter(letter);
}

QCoro::Task<> AlphabetController::_speakLetter(QString letter)
{
    QPointer<AlphabetController> self(this);
    // This shared copy keeps the speech service alive until the await ends, even if the controller
    // goes first.
    std::shared_ptr<SpeechPlayback> speech = m_speech;
    try {
        const double rate = speech->rate();
        auto speak = speech->speak(letter, QStringLiteral("ru"), rate);
        const bool spoken = co_await std::move(speak);
        // A false result and an exception both fall through to the toast below.
        if (spoken)
            co_return;
    } catch (...) {
        alphabetError(fw::describeException(std::current_exception()),
            QStringLiteral("AlphabetController playLetterPronunciation TTS备选"));
    }
    // Neither a recording nor the voice could sound: the learner should not tap on in silence.
    if (self)
        ToastUtils::showError(QStringLiteral("发音播放失败"));
}

// Uses no member after the await, so it needs no guarded pointer. A failure is only logged,
// without a toast.
QCoro::Task<> AlphabetController::playWordPronunciation(QString word)
{
    std::shared_ptr<SpeechPlayback> speech = m_speech;
    alphabetLog(QStringLiteral("播放单词发音: ") + word);
    try {
        const double rate = speech->rate();
        const bool spoken = co_await speech->speak(word, QStringLiteral("ru"), rate);
        alphabetLog((spoken ? QStringLiteral("单词发音播放成功: ") : QStringLiteral("单词发音播放失败: ")) + word);
    } catch (...) {
        alphabetError(fw::describeException(std::current_exception()),
            QStringLiteral("AlphabetController playWordPronunciation"));
    }
}

QCoro::Task<> AlphabetController::_preloadCurrentLetterExamples()
{
    if (letters.isEmpty())
        co_return;
    // A copy, because currentLetter returns a reference into a list that may change.
    const RerororLetter letter = currentLetter();
    if (letter.examples.isEmpty())
        co_return;
    alphabetLog(QStringLiteral("预加载字母 ") + letter.letter + QStringLiteral(" 的例词"));
    QStringList words;
    // Only the words are preloaded; the glosses in brackets are cut off.
    for (const QString &example : letter.examples)
        words.append(RerororLetter::exampleWord(example));
    QPointer<TtsPreloadManager> manager = m_preloadManager;
    try {
        // Thrown so that a missing manager ends in the same log entry as a failed preload; the
        // page works on without it.
        if (!manager)
            throw std::runtime_error("TtsPreloadManager not registered");
        co_await manager->preloadBatch(words);
    } catch (...) {
        alphabetError(QStringLiteral("预加载例词异常: ") + fw::describeException(std::current_exception()),
            QStringLiteral("AlphabetController._preloadCurrentLetterExamples"));
    }
}

// When storage is not ready the value is not saved, and the caller's change holds in memory only.
void AlphabetController::_store(const QString &key, const QString &value)
{
    if (SpService *sp = SpService::ready())
        fw::fireAndForget(sp->setString(key, value), QStringLiteral("AlphabetController"));
}

// Applies from the next playback, which reads the type when it starts. An empty type would be
// loaded as "human" next time.
void AlphabetController::setPronunciationType(const QString &type)
{
    pronunciationType.set(type);
    _store(pronunciationTypeKey, type);
}

// The name is stored unchecked; an empty one is read back as "MarckScript" by _loadSettings.
void AlphabetController::setHandwritingFont(const QString &font)
{
    handwritingFont.set(font);
    _store(handwritingFontKey, font);
}
