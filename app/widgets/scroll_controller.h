#pragma once

#include <QObject>
#include <QPointer>

class QAbstractScrollArea;

/// The scroll position of one list, owned by its controller so that the paging rules can be
/// tested without a window. A page attaches its scroll area; tests report positions directly.
class ScrollController : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    /// Follows `area`'s vertical bar (one area at a time; attaching another replaces it).
    void attach(QAbstractScrollArea *area);
    bool hasClients() const { return !m_area.isNull(); }
    QAbstractScrollArea *area() const;

    double offset() const { return m_offset; }
    double maxScrollExtent() const { return m_maxExtent; }

    /// A new position (from the attached area, or from a test).
    void report(double offset, double maxScrollExtent);
    /// Moves the attached area to `offset` (clamped by the area).
    void jumpTo(double offset);

Q_SIGNALS:
    void positionChanged();

private:
    QPointer<QAbstractScrollArea> m_area;
    QMetaObject::Connection m_valueLink;
    QMetaObject::Connection m_rangeLink;
    double m_offset = 0;
    double m_maxExtent = 0;
};
