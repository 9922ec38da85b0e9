#pragma once

#include <QString>
#include <QWidget>

class LoadingAnimation;

/// The full-page loading view of a page that waits for its content: the large loading
/// animation with its message on a card, centred in the whole page. The background stays
/// transparent, so the page's own background shows around the card.
class PageLoading : public QWidget {
    Q_OBJECT
public:
    explicit PageLoading(const QString &message = QStringLiteral("加载中..."), QWidget *parent = nullptr);

    QString message() const { return m_message; }
    /// Shows another message in place (a page moving from loading to preparing).
    void setMessage(const QString &message);
    LoadingAnimation *animation() const { return m_animation; }

private:
    void _build();

    QString m_message;
    LoadingAnimation *m_animation = nullptr;
};
