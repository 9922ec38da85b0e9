#pragma once

#include "base/bean/dictionary_data.h"
#include "framework/observable.h"

#include <QObject>

#include <QCoroTask>

#include <memory>
#include <optional>

class FavoriteWordService;

/// The favourite mark of the shown entry, checked and changed through the favourites service
/// (looked up at every use; a missing one counts as no service). Every check and toggle belongs
/// to the entry shown when it started: when another entry is shown by the time its answer comes,
/// the answer no longer touches `isFavorited`.
class DictionaryFavoriteManager : public QObject {
    Q_OBJECT
public:
    static inline const QString logTag = QStringLiteral("DictionaryFavoriteManager");
    static inline const QString wordType = QStringLiteral("dictionary_cache");

    using QObject::QObject;

    fw::Observable<bool> isFavorited{ false };
    fw::Observable<bool> isCheckingFavorite{ false };
    fw::Observable<bool> isToggling{ false };

    QCoro::Task<> checkFavoriteStatus(std::shared_ptr<const DictionaryData> entry);
    QCoro::Task<> toggleFavorite(std::shared_ptr<const DictionaryData> entry);

    /// The entry's id as a decimal text when it is greater than 0.
    static std::optional<QString> _generateWordId(const DictionaryData &entry);

private:
    static FavoriteWordService *_favoriteWordService();
    static bool _isSignedIn();
    QCoro::Task<> _addToFavorite(std::shared_ptr<const DictionaryData> entry, quint64 shown);
    QCoro::Task<bool> _removeFromFavorite(std::shared_ptr<const DictionaryData> entry, quint64 shown);
    void _setFavorited(quint64 shown, bool value);

    /// Moves on with every check: the number of the entry the mark belongs to.
    quint64 m_shown = 0;
    quint64 m_check = 0;
};
