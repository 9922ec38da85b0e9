/*
 * Turns game types into text and copies study-plan words into the games' own word type.
 */
#include "modules/word_games/models/game_models.h"

QString gameTypeText(GameType type)
{
    // The order must follow GameType, whose value is the index: puzzle is 1 and gives
    // "GameType.puzzle".
    static const char *const names[] = { "matchPairs", "puzzle", "wordChain", "wordSpot", "crossword", "adventure" };
    return QStringLiteral("GameType.") + QLatin1String(names[int(type)]);
}

GameWord GameWord::fromTodayWordDto(const TodayWordDto &dto)
{
    GameWord word;
    word.id = dto.id;
    word.word = dto.word;
    word.translation = dto.translation;
    word.pronunciation = dto.pronunciation;
    if (!dto.exampleSentence.isEmpty())
        word.exampleSentence = dto.exampleSentence;
    word.partOfSpeech = dto.partOfSpeech;
    word.distractors = dto.distractors;
    return word;
}
