#pragma once

#include "modules/grammar/models/grammar_question.h"

// Links 6 to 12 of the test chain. Their dispatch rows are data already; the lists are still to
// be written, and until then each answers an empty list.

class GrammarTestSyntax {
public:
    GrammarTestSyntax() = delete;
    static GrammarQuestionList getSyntaxTests(const QString &topicId);
};

class GrammarTestSyntaxPart2 {
public:
    GrammarTestSyntaxPart2() = delete;
    static GrammarQuestionList getSyntaxPart2Tests(const QString &topicId);
};

class GrammarTestSyntaxPart3 {
public:
    GrammarTestSyntaxPart3() = delete;
    static GrammarQuestionList getSyntaxPart3Tests(const QString &topicId);
};

class GrammarTestPhonetics {
public:
    GrammarTestPhonetics() = delete;
    static GrammarQuestionList getPhoneticsTests(const QString &topicId);
};

class GrammarTestStyle {
public:
    GrammarTestStyle() = delete;
    static GrammarQuestionList getStyleTests(const QString &topicId);
};

class GrammarTestVocabulary {
public:
    GrammarTestVocabulary() = delete;
    static GrammarQuestionList getVocabularyTests(const QString &topicId);
};

class GrammarTestOthers {
public:
    GrammarTestOthers() = delete;
    static GrammarQuestionList getOthersTests(const QString &topicId);
};
