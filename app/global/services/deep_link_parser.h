#pragma once

#include <QString>

/// What a link of the app's schemes asks for, read without acting on it. Every value is cut to the
/// field that receives it, so a link cannot hand the app more text than a user could type.
struct ParsedDeepLink {
    enum class Kind { invalid, foreignScheme, dictionary, invite, emptyInvite, unknownPath };

    /// The dictionary's search box (a word or a short phrase).
    static constexpr int maxQueryLength = 100;
    /// Invitation codes are 6 characters; the registration field has room for more.
    static constexpr int maxInviteCodeLength = 32;
    /// "makeUpDate" and "challengeId" of an invitation.
    static constexpr int maxInviteExtraLength = 64;

    Kind kind = Kind::invalid;
    /// Why the link is invalid (QUrl's reason).
    QString error;
    QString scheme;
    QString host;
    /// The path with the host put in front ("/dictionary", "/invite/AB12").
    QString path;
    QString originalPath;
    /// The query items as "{key: value, ...}" for the log.
    QString queryText;
    /// Dictionary: the word to look up, empty for the dictionary page alone.
    QString word;
    /// Invitation values.
    QString code;
    QString makeUpDate;
    QString challengeId;

    static ParsedDeepLink parse(const QString &link);
};
