#pragma once

#include <QString>
#include <QWidget>

#include <functional>

/// The tab's empty and network-error views.
class VocabularyPageViews {
public:
    /// "还没有添加词书" with the way to the store.
    static QWidget *buildEmptyStateView();
    /// "网络连接异常" with `message` (a fixed text when empty) and "重试".
    static QWidget *buildNetworkErrorView(const QString &message, std::function<void()> onRetry);
};

/// The signed-out view: the painted book and the way to sign in.
class VocabularyUnloginView : public QWidget {
    Q_OBJECT
public:
    explicit VocabularyUnloginView(QWidget *parent = nullptr);

private:
    class _CuteBookPainter;
};
