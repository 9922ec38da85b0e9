#pragma once

#include "base/json.h"

#include <QList>
#include <QString>

/// The cases a Reroror verb governs, as the case-relation endpoint answers them. The reader is
/// lenient about key names (several spellings are in use) but strict about kinds: a relation or
/// example holding a value of the wrong kind is dropped, the others stay in order.

struct CaseRelationExample {
    QString rerororExample;
    QString chineseTranslation;

    /// Throws JsonDecodeError for a non-object or a text field of another kind.
    static CaseRelationExample fromJson(const Json &json);
    Json toJson() const;
    bool operator==(const CaseRelationExample &) const = default;
};

struct CaseRelation {
    QString caseDescription;
    QString meaning;
    QList<CaseRelationExample> examples;

    /// Throws JsonDecodeError for a non-object or a field of the wrong kind.
    static CaseRelation fromJson(const Json &json);
    Json toJson() const;
    bool operator==(const CaseRelation &) const = default;
};

struct CaseRelationResult {
    QList<CaseRelation> caseRelations;

    /// `data` of the reply: a bare array, an object holding "caseRelations", "data" or
    /// "relations" (the first present one; a non-array there throws), anything else is empty.
    static CaseRelationResult fromJson(const Json &data);
    Json toJson() const;
    bool operator==(const CaseRelationResult &) const = default;
};

/// Part-of-speech tests of the case-relation step, shared by the dictionary and the learning card.
namespace CaseRelationPos {
/// Whether a part of speech (OpenCorpora tag, Chinese or Reroror name) names a verb form.
bool _isVerb(const QString &partOfSpeech);
/// A smart analysis' primary tag as a plain part of speech ("verb", "noun", ...), else unchanged.
QString _convertMorphologyPosToPartOfSpeech(const QString &tag);
} // namespace CaseRelationPos
