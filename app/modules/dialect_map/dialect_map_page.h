#pragma once

#include "modules/dialect_map/dialect_map_controller.h"

#include <QPointer>
#include <QWidget>

class PillButton;
class UnifiedAppBar;

/// "/dialect-map": the desktop shows no map of its own. Right after its first frame the page hands
/// the application's web version to the system browser and closes half a second later; when the
/// browser does not open, it stays with a button to try again.
class DialectMapPage : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 backDelayMs = 500;
    static inline const QString tag = QStringLiteral("DialectMap");

    explicit DialectMapPage(QWidget *parent = nullptr);

    DialectMapController *controller() const { return m_controller; }
    UnifiedAppBar *appBar() const { return m_appBar; }
    PillButton *openButton() const { return m_openButton; }

    /// Opens the web version; on success goes back after `backDelayMs`, once, and only while this
    /// page is still the one on top.
    void _openWebVersion();

private:
    QPointer<DialectMapController> m_controller;
    UnifiedAppBar *m_appBar = nullptr;
    PillButton *m_openButton = nullptr;
    bool m_backScheduled = false;
};
