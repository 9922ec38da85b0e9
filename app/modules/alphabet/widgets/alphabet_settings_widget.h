#pragma once

#include "framework/observable.h"

#include <QPointer>
#include <QWidget>

class AlphabetController;
class QAbstractButton;

/// The alphabet settings card: the letter audio type and the handwriting font. It works on the
/// registered `AlphabetController` when there is one, else on the two preferences directly.
class AlphabetSettingsWidget : public QWidget {
    Q_OBJECT
public:
    explicit AlphabetSettingsWidget(QWidget *parent = nullptr);

    /// The chip of `value` ("human", "machine", "MarckScript", "GreatVibes"); null when none.
    QAbstractButton *option(const QString &value) const;
    bool hasController() const { return !m_controller.isNull(); }

private:
    class _AlphabetSettingsTile;

    QPointer<AlphabetController> m_controller;
    _AlphabetSettingsTile *m_tile = nullptr;
};
