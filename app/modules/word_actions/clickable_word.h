#pragma once

#include <QLabel>
#include <QString>

#include <functional>

/// A tappable word; highlighted in the primary colour, underlined on request.
class ClickableWord : public QLabel {
    Q_OBJECT
public:
    ClickableWord(QString word, qreal pixelSize, bool highlight, std::function<void(const QString &)> onTap,
        bool underline = false, Qt::Alignment alignment = Qt::AlignLeft, QWidget *parent = nullptr);
    QString word() const { return m_word; }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QString m_word;
    std::function<void(const QString &)> m_onTap;
};

/// A text whose runs of Reroror letters are tappable, underlined words; plain text otherwise.
class ClickableText : public QLabel {
    Q_OBJECT
public:
    ClickableText(const QString &text, qreal pixelSize, bool rerororMode, std::function<void(const QString &)> onTap,
        QWidget *parent = nullptr);
    /// The tappable words of `text`, in order.
    static QStringList words(const QString &text);

private:
    std::function<void(const QString &)> m_onTap;
};
