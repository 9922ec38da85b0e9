#pragma once

#include "framework/observable.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

class FavoriteWordCard;
class FavoriteWordsController;
class QScrollArea;
class QVBoxLayout;

/// The "/favorites" page: category chips, the favourite cards (kept per record id, so a card's
/// revealed state stays with its favourite), paging near the end of the list, the display
/// settings, category management and the loop playback.
class FavoriteWordsPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int loadMoreDistance = 200;

    explicit FavoriteWordsPage(QWidget *parent = nullptr);

    /// Cards on show, in list order (tests).
    QList<FavoriteWordCard *> cards() const;
    QStringList chipLabels() const { return m_chipLabels; }
    /// How far each chip shows its selected look: 0 plain, 1 selected, between while it blends.
    QList<qreal> chipSelections() const;
    /// Scroll handling: asks for the next page near the end of the list.
    void onScrolled();

private:
    void _rebuildChips();
    void _rebuildWords();

    QPointer<FavoriteWordsController> m_controller;
    QWidget *m_filter = nullptr;
    QPointer<QWidget> m_chipStrip;
    QVBoxLayout *m_chipsRow = nullptr;
    QVBoxLayout *m_words = nullptr;
    QScrollArea *m_scroll = nullptr;
    QHash<qint64, QPointer<FavoriteWordCard>> m_cards;
    QStringList m_chipLabels;
    fw::Worker m_chipsWatch;
    fw::Worker m_wordsWatch;
};
