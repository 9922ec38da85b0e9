#pragma once

#include <QHash>
#include <QObject>
#include <QRect>
#include <QStringList>

/// For tools that drive the window from outside (scripts/measure-page-switch): with
/// ZORVIK_PRINT_GEOMETRY set to a comma-separated list of names, the on-screen rectangle of the
/// widgets so named (object name or accessible name) is printed to stderr in screen coordinates,
/// "velmora: geometry NAME X Y W H", whenever it changes; all four are 0 while no such widget is
/// wholly on screen. Off, nothing is created.
class GeometryPrint : public QObject {
public:
    /// The printer the environment asks for, or none.
    static GeometryPrint *fromEnvironment(QObject *parent);

    explicit GeometryPrint(QStringList names, QObject *parent = nullptr);

    /// The lines for the names whose rectangle changed since the last call (the timer prints them).
    QStringList changes();

private:
    QStringList m_names;
    QHash<QString, QRect> m_printed;
};
