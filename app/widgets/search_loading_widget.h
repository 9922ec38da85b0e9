#pragma once

#include <QMargins>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class LoadingAnimation;

/// A "searching" strip: a small loader beside a message in a rounded grey box.
class SearchLoadingWidget : public QWidget {
    Q_OBJECT
public:
    SearchLoadingWidget(const QString &message, int width, std::optional<QMargins> margin = std::nullopt,
                        std::optional<QMargins> insets = std::nullopt, QWidget *parent = nullptr);

    QLabel *messageLabel() const { return m_label; }
    QRect boxRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void restyle();

    QMargins m_margin;
    QString m_message;
    QPointer<QLabel> m_label;
};
