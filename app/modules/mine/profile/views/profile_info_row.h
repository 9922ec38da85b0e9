#pragma once


#include "design/app_icon.h"
#include <QAbstractButton>
#include <QColor>

#include <functional>
#include <optional>

class QLabel;

/// One line of the account data: icon, label and the value right-aligned on one line (cut with an
/// ellipsis). With a tap action a small copy icon follows the value and the whole row is tappable.
class ProfileInfoRow : public QAbstractButton {
    Q_OBJECT
public:
    ProfileInfoRow(IconName icon, const QString &label, const QString &value, std::function<void()> onTap = {},
                   std::optional<QColor> valueColour = std::nullopt, QWidget *parent = nullptr);

    QString value() const { return m_value; }
    QString label() const { return m_label; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    IconName m_icon;
    QString m_label;
    QString m_value;
    std::optional<QColor> m_valueColour;
    bool m_tappable;
};
