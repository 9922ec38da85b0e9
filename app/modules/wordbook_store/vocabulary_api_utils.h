#pragma once

#include <QString>

#include <QCoroTask>

#include <functional>

/// Adding a store wordbook to the user's wordbooks, with the standard toasts.
class VocabularyApiUtils {
public:
    /// True on envelope code 2000 (then `onSuccess` and the toast "词书已添加到我的词书"); any other
    /// answer or a failure calls `onError` with the message shown in the error toast. Never throws.
    static QCoro::Task<bool> addWordbook(
        QString wordbookId, std::function<void(const QString &)> onError, std::function<void()> onSuccess);
};
