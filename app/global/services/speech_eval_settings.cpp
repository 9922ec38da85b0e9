/*
 * Gathers the speech-evaluation settings from environment variables, with a JSON file as the
 * fallback for the two keys. load reads the variables first and turns to the file when at least
 * one key is still empty. A file that cannot be used yields empty keys and a warning, not an error
 * for the caller. The format checks are separate: load does not apply them to what it returns.
 */
#include "global/services/speech_eval_settings.h"

#include "base/json.h"
#include "base/outside_json.h"
#include "framework/app_paths.h"
#include "utils/log_utils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {
const QString kSpeechEvalSettingsTag = QStringLiteral("SpeechEvalSettings");
constexpr qint64 kSpeechEvalKeysFileLimit = 4096;

void speechEvalSettingsLog(const QString &message, LogLevel level = LogLevel::info)
{
    LogUtils::printLog(kSpeechEvalSettingsTag, message, {}, level);
}

// The length is compared first, so the pattern runs just on texts of the right size. Hex letters
// of either case are accepted.
bool speechEvalHex(const QString &text, int length)
{
    static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]+$"));
    return text.size() == length && hex.match(text).hasMatch();
}

struct SpeechEvalFileKeys {
    QString appKey;
    QString secretKey;
};

SpeechEvalFileKeys readSpeechEvalKeysFile(const QString &path)
{
    const QFileInfo info(path);
    // The file is optional, so its absence is not logged.
    if (!info.exists())
        return {};
    constexpr QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther;
    // One read or write bit for group or others is enough to refuse the file: mode 0600 passes,
    // 0640 and 0644 do not.
    if (info.permissions() & others) {
        speechEvalSettingsLog(QStringLiteral("密钥文件对其他用户可见，已忽略: ") + path, LogLevel::warn);
        return {};
    }
    QFile file(path);
    // The size is checked before opening, so an oversized file is not read into memory.
    if (info.size() > kSpeechEvalKeysFileLimit || !file.open(QIODevice::ReadOnly)) {
        speechEvalSettingsLog(QStringLiteral("无法读取密钥文件: ") + path, LogLevel::warn);
        return {};
    }
    const QByteArray bytes = file.readAll();
    const Json json = parseOutsideJson(std::string_view(bytes.constData(), size_t(bytes.size())));
    if (!json.is_object()) {
        speechEvalSettingsLog(QStringLiteral("密钥文件格式错误: ") + path, LogLevel::warn);
        return {};
    }
    SpeechEvalFileKeys keys;
    // A key that is absent becomes an empty text and does not affect the other one.
    keys.appKey = jsonread::asText(json, "appKey").value_or(QString()).trimmed();
    keys.secretKey = jsonread::asText(json, "secretKey").value_or(QString()).trimmed();
    return keys;
}
} // namespace

QString SpeechEvalSettings::keysFilePath()
{
    return QDir(fw::AppPaths::supportDir()).filePath(QStringLiteral("speech-eval-keys.json"));
}

SpeechEvalSettings SpeechEvalSettings::load()
{
    SpeechEvalSettings settings;
    const QString channel = qEnvironmentVariable("ZORVIK_SPEECH_EVAL_CHANNEL").trimmed();
    if (!channel.isEmpty())
        settings.channelName = channel;
    settings.engine = qEnvironmentVariable("ZORVIK_SPEECH_EVAL_ENGINE").trimmed().toLower();
    bool ok = false;
    // Empty or non-numeric text leaves `ok` false, so "", "2s", "0" and "-5" keep the default,
    // while "1500" replaces it.
    const qint64 timeout = qEnvironmentVariable("ZORVIK_SPEECH_EVAL_SCORE_TIMEOUT_MS").trimmed().toLongLong(&ok);
    if (ok && timeout > 0)
        settings.scoreTimeoutMs = timeout;

    settings.appKey = qEnvironmentVariable("ZORVIK_SPEECH_EVAL_APP_KEY").trimmed();
    settings.secretKey = qEnvironmentVariable("ZORVIK_SPEECH_EVAL_SECRET_KEY").trimmed();
    // The file fills just the gaps: a key set in the environment wins, so the two keys can come
    // from different sources.
    if (settings.appKey.isEmpty() || settings.secretKey.isEmpty()) {
        const SpeechEvalFileKeys file = readSpeechEvalKeysFile(keysFilePath());
        if (settings.appKey.isEmpty())
            settings.appKey = file.appKey;
        if (settings.secretKey.isEmpty())
            settings.secretKey = file.secretKey;
    }
    return settings;
}

bool SpeechEvalSettings::hasWellFormedAppKey() const
{
    // An empty key fails the length test as well, so a caller that reports unset keys separately
    // must test for that first, as SpeechEvalPlugin::initEngine does.
    return speechEvalHex(appKey, 16);
}

bool SpeechEvalSettings::hasWellFormedSecretKey() const
{
    return speechEvalHex(secretKey, 32);
}
