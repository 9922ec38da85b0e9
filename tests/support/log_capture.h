#pragma once

#include "utils/log_utils.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>

/// Collects every log line that passes the logger's filters while it lives (optionally only the
/// lines of one tag). Starts with fresh filters. Captures alive at once all see every line (the
/// logger has one observer: it is shared among them and removed when the last one goes).
class LogCapture {
public:
    struct Line {
        QString tag;
        QString message;
        QString secTag;
        LogLevel level;
    };

    LogCapture() { start(); }
    /// Keeps only the lines logged under `tag`.
    explicit LogCapture(QString tag) : m_tag(std::move(tag)), m_filtered(true) { start(); }
    ~LogCapture()
    {
        live().removeAll(this);
        if (live().isEmpty())
            LogUtils::setObserver({});
    }
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    /// Lines whose message starts with `prefix`.
    int countStartingWith(const QString &prefix) const
    {
        return countWhere([&](const Line &l) { return l.message.startsWith(prefix); });
    }
    /// Lines whose message contains `part`.
    int countContaining(const QString &part) const
    {
        return countWhere([&](const Line &l) { return l.message.contains(part); });
    }
    int countWhere(const std::function<bool(const Line &)> &matches) const
    {
        int n = 0;
        for (const Line &l : lines)
            n += matches(l) ? 1 : 0;
        return n;
    }

    /// The first line whose message starts with `prefix`, or null.
    const Line *first(const QString &prefix) const
    {
        for (const Line &l : lines) {
            if (l.message.startsWith(prefix))
                return &l;
        }
        return nullptr;
    }
    /// The first line logged under `tag`, or null.
    const Line *firstTagged(const QString &tag) const
    {
        for (const Line &l : lines) {
            if (l.tag == tag)
                return &l;
        }
        return nullptr;
    }

    /// Whether the tag, the message or the secondary tag of some line contains `text`.
    bool anyContains(const QString &text) const
    {
        for (const Line &l : lines) {
            if (l.message.contains(text) || l.tag.contains(text) || l.secTag.contains(text))
                return true;
        }
        return false;
    }
    /// Whether "<tag>: <message>" of some line contains `text`.
    bool tagAndMessageContain(const QString &text) const
    {
        for (const Line &l : lines) {
            if ((l.tag + QStringLiteral(": ") + l.message).contains(text))
                return true;
        }
        return false;
    }

    /// Messages of every line, in order.
    QStringList messages() const
    {
        QStringList out;
        for (const Line &l : lines)
            out << l.message;
        return out;
    }
    /// Messages of the lines logged under `tag`, in order.
    QStringList messages(const QString &tag) const
    {
        QStringList out;
        for (const Line &l : lines) {
            if (l.tag == tag)
                out << l.message;
        }
        return out;
    }

    /// Forgets the lines seen so far and the logger's filter state.
    void clear()
    {
        lines.clear();
        LogUtils::resetFilters();
    }

    QList<Line> lines;

private:
    static QList<LogCapture *> &live()
    {
        static QList<LogCapture *> captures;
        return captures;
    }
    void start()
    {
        LogUtils::resetFilters();
        live().append(this);
        LogUtils::setObserver([](const QString &tag, const QString &message, const QString &secTag, LogLevel level) {
            // A copy: a capture may come or go while a line is handed round.
            const QList<LogCapture *> captures = live();
            for (LogCapture *c : captures)
                if (!c->m_filtered || tag == c->m_tag)
                    c->lines.append(Line{ tag, message, secTag, level });
        });
    }

    QString m_tag;
    bool m_filtered = false;
};
