#pragma once

#include <QObject>

class QSocketNotifier;

namespace fw {

/// Turns SIGTERM and SIGINT into a Qt signal on the UI thread (self-pipe), so a stopped process
/// closes its window and exits cleanly instead of dying mid-write.
class UnixSignalWatcher : public QObject {
    Q_OBJECT
public:
    explicit UnixSignalWatcher(QObject *parent = nullptr);
    ~UnixSignalWatcher() override;

Q_SIGNALS:
    void terminationRequested(int signalNumber);

private:
    void readSignal();
    QSocketNotifier *m_notifier = nullptr;
};

} // namespace fw
