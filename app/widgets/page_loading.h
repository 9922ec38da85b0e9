#pragma once

#include <QString>
#include <QWidget>

class LoadingAnimation;

/// A full-page loading view: the large loading indicator with a message under it.
class PageLoading : public QWidget {
    Q_OBJECT
public:
    explicit PageLoading(const QString &message = QStringLiteral("加载中..."), QWidget *parent = nullptr);
    QString message() const { return m_message; }

private:
    QString m_message;
};
