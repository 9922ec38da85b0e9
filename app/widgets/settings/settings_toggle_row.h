#pragma once

#include "design/app_icon.h"
#include "framework/observable.h"

#include <QList>
#include <QWidget>

#include <functional>

class QLabel;
class SettingsCard;
class SettingsSwitch;

/// Where a switch row reads its value and what tells it the value changed.
struct ToggleSource {
    std::function<bool()> read;
    QList<const fw::ObservableNotifier *> changes;

    static ToggleSource of(const fw::Observable<bool> &value)
    {
        return {[&value] { return value(); }, {value.notifier()}};
    }
};

/// The generic switch row of the settings screens: a settings card with the icon tile, the bold
/// 15 px title over the 12 px grey description, and a switch at the end. The switch shows what
/// the source reads; a click runs the action and ignores the position, so the switch follows the
/// setting (an action that changes nothing leaves the switch as it was). The card itself has no
/// tap action. Redrawn when the value or dark mode changes.
class SettingsToggleRow : public QWidget {
    Q_OBJECT
public:
    SettingsToggleRow(const QString &title, const QString &description, IconName glyph, ToggleSource source,
                      std::function<void()> action, QWidget *parent = nullptr);

    QString title() const;
    SettingsSwitch *toggle() const { return m_switch; }
    SettingsCard *card() const { return m_card; }
    /// Reads the source again.
    void refresh();

private:
    void restyle();

    ToggleSource m_source;
    std::function<void()> m_action;
    SettingsCard *m_card = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_description = nullptr;
    SettingsSwitch *m_switch = nullptr;
};
