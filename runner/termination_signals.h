#pragma once

#include <QObject>

class QSocketNotifier;

/// SIGTERM and SIGINT as a Qt signal on the UI thread (a self-pipe), so a stopped runner closes
/// its window the way the close button does.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject *parent = nullptr);
    ~TerminationSignals() override;

Q_SIGNALS:
    void requested(int signalNumber);

private:
    void readSignal();
    QSocketNotifier *m_notifier = nullptr;
};
