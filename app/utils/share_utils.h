#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <memory>

/// What "share" means on this desktop. The default copies the text to the clipboard and shows
/// shared files in the file manager; tests put their own in place.
class ShareBackend {
public:
    virtual ~ShareBackend() = default;
    /// Returns a short result text; throws on failure.
    virtual QString shareText(const QString &text, const QString &subject) = 0;
    virtual QString shareFiles(const QStringList &files, const QString &text, const QString &subject) = 0;
};

/// Sharing of text and files, with the outcome reported through callbacks; never throws.
class ShareUtils {
public:
    using OnSuccess = std::function<void()>;
    using OnError = std::function<void(const QString &)>;

    static QCoro::Task<void> shareText(QString text, QString subject = {}, OnSuccess onSuccess = {},
                                       OnError onError = {});
    static QCoro::Task<void> shareFiles(QStringList files, OnError onError, OnSuccess onSuccess, QString subject,
                                        QString text);

    /// Null restores the desktop default.
    static void setBackend(std::unique_ptr<ShareBackend> backend);
    static ShareBackend &backend();
};
