#pragma once

#include "design/icon_name.h"

#include <QPushButton>

class ProgressSpinner;

/// A full-width button of the speech test page: filled ("raised") or outlined, with a small
/// icon before its label. While busy the icon gives way to a spinner.
class DevActionButton : public QPushButton {
    Q_OBJECT
public:
    enum class Look { raised, outlined };

    /// A null `icon` shows the label alone.
    DevActionButton(const QString &label, IconName icon, Look look, QWidget *parent = nullptr);

    IconName iconKind() const { return m_icon; }
    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeSpinner();
    QIcon paintIcon(const QColor &colour) const;

    IconName m_icon;
    Look m_look;
    bool m_busy = false;
    ProgressSpinner *m_spinner = nullptr;
};
