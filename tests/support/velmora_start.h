#pragma once

#include <QDir>
#include <QProcessEnvironment>

namespace testsupport {

/// The environment in which velmora starts offscreen and offline in `home`, and saves its first
/// frame there as shot.png after `screenshotDelayMs`.
inline QProcessEnvironment velmoraOffscreenEnvironment(const QString &home, int screenshotDelayMs)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("ZORVIK_HOME"), home);
    env.insert(QStringLiteral("ZORVIK_TOKEN_STORE"), QStringLiteral("file"));
    env.insert(QStringLiteral("ZORVIK_API_BASE_URL"), QStringLiteral("http://127.0.0.1:1"));
    env.insert(QStringLiteral("ZORVIK_SCREENSHOT"), QDir(home).filePath(QStringLiteral("shot.png")));
    env.insert(QStringLiteral("ZORVIK_SCREENSHOT_DELAY_MS"), QString::number(screenshotDelayMs));
    return env;
}

} // namespace testsupport
