#pragma once

#include "framework/observable.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class ProgressSpinner;

/// The round heart of one word ("reroror_word"): its state from the favourite service's cache, or
/// from the server once the same word has stayed 800 ms; a tap favourites it into a chosen
/// category or removes it. While one toggle runs the button takes no other tap.
class FavoriteWordButton : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 checkDelayMs = 800;

    FavoriteWordButton(
        QString wordId, QString translation, QString sourceLabel, int size = 24, QWidget *parent = nullptr);

    QString wordId() const { return m_wordId; }
    /// The screen shows another word: back to undetermined, then the delayed check.
    void setWordId(const QString &wordId);

    bool isFavorite() const { return isFavorited(); }
    /// Whether a toggle (favouriting or removal) runs; only a favouriting shows the spinner.
    bool isBusy() const { return isLoading(); }
    bool showsSpinner() const;

    /// The tap's work; ignored while another toggle runs.
    QCoro::Task<> toggle();

    fw::Observable<bool> isFavorited{ false };
    /// A favouriting or a removal is under way.
    fw::Observable<bool> isLoading{ false };

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void _checkFavoriteStatusWithDebounce();
    QCoro::Task<> _checkFavoriteStatus();
    QCoro::Task<> _toggleFavorite();
    QCoro::Task<bool> _favoriteWord();
    QCoro::Task<bool> _unfavoriteWord();
    void _cancelTimer();
    void restyle();

    QString m_wordId;
    QString m_translation;
    QString m_sourceLabel;
    int m_size;
    bool m_removing = false;
    bool m_started = false;
    /// The pending delayed check: deleting its context cancels it.
    QPointer<QObject> _debounceTimer;
    std::optional<QString> checkingWordId;
    bool isChecking = false;
    ProgressSpinner *m_spinner = nullptr;
};
