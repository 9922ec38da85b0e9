/*
 * Polls the application's widgets on a timer and writes a line to stderr for each watched name
 * whose rectangle differs from the one last reported. The timer calls changes(), which first
 * measures the widgets and then compares the results with m_printed, updating it as it goes.
 * Calling changes() from elsewhere therefore uses up differences the timer would have printed.
 */
#include "geometry_print.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <cstdio>

GeometryPrint *GeometryPrint::fromEnvironment(QObject *parent)
{
    // Spaces are kept, so "a, b" watches "a" and " b".
    const QStringList names = qEnvironmentVariable("ZORVIK_PRINT_GEOMETRY").split(u',', Qt::SkipEmptyParts);
    return names.isEmpty() ? nullptr : new GeometryPrint(names, parent);
}

GeometryPrint::GeometryPrint(QStringList names, QObject *parent) : QObject(parent), m_names(std::move(names))
{
    auto *timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, [this] {
        for (const QString &line : changes())
            std::fprintf(stderr, "%s\n", line.toUtf8().constData());
        std::fflush(stderr);
    });
    timer->start(200);
}

QStringList GeometryPrint::changes()
{
    QHash<QString, QRect> now;
    for (QWidget *widget : QApplication::allWidgets()) {
        if (!widget->isVisible())
            continue;
        for (const QString &name : { widget->objectName(), widget->accessibleName() }) {
            if (name.isEmpty() || !m_names.contains(name) || now.contains(name))
                continue;
            // Only a widget wholly on screen: one scrolled out of its viewport, even in part, is
            // not where a click is sure to land.
            if (widget->visibleRegion().boundingRect() == widget->rect())
                now.insert(name, QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size()));
        }
    }
    QStringList lines;
    for (const QString &name : m_names) {
        // A name not found gives a null QRect, which is also what m_printed returns at first: a
        // name never seen prints nothing.
        const QRect rect = now.value(name);
        if (rect == m_printed.value(name))
            continue;
        m_printed.insert(name, rect);
        lines.append(QStringLiteral("velmora: geometry %1 %2 %3 %4 %5")
                         .arg(name)
                         .arg(rect.x())
                         .arg(rect.y())
                         .arg(rect.width())
                         .arg(rect.height()));
    }
    return lines;
}
