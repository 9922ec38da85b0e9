#pragma once

#include <QCoroTask>
#include <QString>

#include <functional>

/// Opens a local file with the program the desktop associates with it.
class AppFileOpenService {
public:
    static AppFileOpenService &instance();

    /// True when the desktop opened the file; logs and gives false otherwise. Never throws.
    QCoro::Task<bool> openLocalFile(QString path);

    /// Replaces the desktop opener (tests); null restores it. The opener gets the path and its
    /// MIME type and returns whether the file was opened.
    using Opener = std::function<bool(const QString &path, const QString &mimeType)>;
    void setOpener(Opener opener) { m_opener = std::move(opener); }

private:
    Opener m_opener;
};
