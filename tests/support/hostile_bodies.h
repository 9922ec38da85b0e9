#pragma once

#include <QByteArray>

namespace testsupport {

/// An answer object whose member "deep" holds `depth` objects inside one another and is followed
/// by another key: the shape that overflowed the stack when a service parsed it without a bound.
/// `head` opens the object with members of the caller's choice (without braces).
inline QByteArray deepAnswer(int depth, const QByteArray &head = R"("success":true)")
{
    QByteArray body;
    body.reserve(qsizetype(depth) * 6 + head.size() + 32);
    body += '{' + head + (head.isEmpty() ? "" : ",") + "\"deep\":";
    for (int i = 0; i < depth; ++i)
        body += "{\"a\":";
    body += '1';
    body += QByteArray(depth, '}');
    body += ",\"after\":1}";
    return body;
}

/// The depths every hostile-answer test uses: past the client's bound, and far past it.
inline constexpr int hostileDepths[] = { 20000, 1000000 };

} // namespace testsupport
