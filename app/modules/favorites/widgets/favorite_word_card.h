#pragma once

#include "framework/observable.h"
#include "modules/favorites/models/favorite_word_models.h"

#include <QPointer>
#include <QWidget>

#include <QCoroTask>

class FavoriteWordsController;
class QVBoxLayout;

/// One favourite on the favourites page. In the hiding modes a tap on the hidden part reveals it
/// and speaks the word, so the list works as a self-test.
class FavoriteWordCard : public QWidget {
    Q_OBJECT
public:
    FavoriteWordCard(FavoriteWordResponse favorite, FavoriteWordsController *controller, QWidget *parent = nullptr);

    qint64 favoriteId() const { return m_favorite.id; }
    bool isRevealed() const { return m_isRevealed; }
    /// A tap on the hide block: flips the revealed flag and speaks on reveal.
    void toggleReveal();
    QCoro::Task<> playWord();
    void lookUp();
    QCoro::Task<> confirmDelete();

    /// "ru" when the word holds a Cyrillic letter, else "zh".
    static QString speechLanguage(const QString &word);

private:
    void _rebuild();
    QWidget *_buildTitleRow(bool dark);
    QWidget *_buildHideBlock(bool dark, bool hidesTranslation);

    FavoriteWordResponse m_favorite;
    QPointer<FavoriteWordsController> m_controller;
    bool m_isRevealed = false;
    /// How revealed the hide block last showed itself (0 to 1), or -1 before one was built.
    qreal m_revealShown = -1;
    QPointer<QWidget> m_hideBlock;
    QVBoxLayout *m_column = nullptr;
    QString m_builtMode;
    fw::Worker m_watch;
};
