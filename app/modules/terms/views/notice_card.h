#pragma once


#include "design/app_icon.h"
#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

/// One permission row of the notice card: an icon in a tinted square, a bold name, a description.
struct PermissionRow {
    IconName glyph;
    QColor accent;
    QString name;
    QString description;
};

/// A frosted notice card: a coloured icon badge on the left, a heading and a body (a text, or
/// permission rows) on the right.
class NoticeCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int badgeSide = 40;
    static constexpr int rowIconSide = 32;

    NoticeCard(IconName glyph, QColor accent, const QString &heading, const QString &body,
               QWidget *parent = nullptr);
    NoticeCard(IconName glyph, QColor accent, const QString &heading, const QList<PermissionRow> &rows,
               QWidget *parent = nullptr);

    QString heading() const { return m_heading; }

private:
    QWidget *buildFrame(IconName glyph, QColor accent, QWidget *body);

    QString m_heading;
};
