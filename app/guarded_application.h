#pragma once

#include <QApplication>

/// The application object of the guarded start: an exception that escapes an event handler (a
/// fault: handlers must not throw) ends in the guarded zone's handler instead of the event loop,
/// which cannot carry it.
class GuardedApplication : public QApplication {
    Q_OBJECT
public:
    GuardedApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;
};
