#pragma once

#include <QCoroTask>
#include <QString>
#include <QWidget>

/// A self-contained favourite toggle for one word: its state from the favourite service, the
/// sign-in requirement, and the category choice when favouriting.
class FavoriteWordButton : public QWidget {
    Q_OBJECT
public:
    FavoriteWordButton(
        QString wordId, QString translation, QString sourceLabel, int size = 24, QWidget *parent = nullptr);

    bool isFavorite() const { return m_favorite; }
    QCoro::Task<> toggle();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QCoro::Task<> check();

    QString m_wordId;
    QString m_translation;
    QString m_sourceLabel;
    int m_size;
    bool m_favorite = false;
    bool m_busy = false;
};
