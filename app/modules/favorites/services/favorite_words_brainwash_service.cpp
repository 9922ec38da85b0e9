/*
 * Turns the chosen favourites into loop words and hands them, in the given order, to the shared
 * playback loop, which does the playing. The texts given to the constructor adapt that loop's
 * messages to favourites.
 */
#include "modules/favorites/services/favorite_words_brainwash_service.h"

FavoriteWordsBrainwashService::FavoriteWordsBrainwashService(QObject *parent)
    : BrainwashLoop(BrainwashLoopTexts{ logTag, QStringLiteral("没有可用的收藏单词"),
                        QStringLiteral("没有可用的收藏单词进行洗脑训练"), QStringLiteral("已完成收藏单词的洗脑训练"),
                        QStringLiteral(" 个收藏单词") },
        parent)
{
}

BrainwashLoopWord FavoriteWordsBrainwashService::toLoopWord(const FavoriteWordResponse &favorite)
{
    return BrainwashLoopWord{ favorite.wordText, favorite.translation, QString::number(favorite.id) };
}

QCoro::Task<> FavoriteWordsBrainwashService::startBrainwash(QList<FavoriteWordResponse> favorites, QSet<int> set)
{
    QList<BrainwashLoopWord> words;
    words.reserve(favorites.size());
    for (const FavoriteWordResponse &f : favorites)
        words << toLoopWord(f);
    // The qualified name picks the base overload for loop words; this class only converts.
    QCoro::Task<> starting = BrainwashLoop::startBrainwash(std::move(words), std::move(set));
    co_await std::move(starting);
}
