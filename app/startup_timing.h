#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace fw {
class Navigator;
}

/// The start-up figure: time from process start to the first paint of the first route's page,
/// logged once as "首帧耗时: N ms" (tag "Startup"; the time since the entry routine follows).
class StartupTiming : public QObject {
    Q_OBJECT
public:
    /// Notes the moment the entry routine runs (call it first thing there).
    static void markEntry();
    /// Milliseconds since the process started (10 ms resolution), -1 when unknown.
    static qint64 msSinceProcessStart();
    /// Milliseconds since `markEntry`, -1 before it.
    static qint64 msSinceEntry();

    /// Watches `navigator` for its first page and logs when that page is first painted. Owned by
    /// the navigator; once per process.
    static void watchFirstFrame(fw::Navigator &navigator);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit StartupTiming(fw::Navigator &navigator);
    void _watchPage(QWidget *page);
    void _report();

    QPointer<QWidget> m_page;
    bool m_reported = false;
};
