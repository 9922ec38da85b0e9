#pragma once

#include <QPushButton>

class ProgressSpinner;

/// A full-width button of the speech test page: filled ("raised") or outlined, with a small
/// icon before its label. While busy the icon gives way to a spinner.
class DevActionButton : public QPushButton {
    Q_OBJECT
public:
    enum class Icon { none, speaker, cloud, wifi, clear, stop };
    enum class Look { raised, outlined };

    DevActionButton(const QString &label, Icon icon, Look look, QWidget *parent = nullptr);

    Icon iconKind() const { return m_icon; }
    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeSpinner();
    QIcon paintIcon(const QColor &colour) const;

    Icon m_icon;
    Look m_look;
    bool m_busy = false;
    ProgressSpinner *m_spinner = nullptr;
};
