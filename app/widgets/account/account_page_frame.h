#pragma once

#include <QScrollArea>

/// The account card's width limit for a window `width` wide: 500 on a desktop-class window, 450
/// on a tablet-class one, none below 600.
int accountCardLimitFor(int width);

/// A transparent, frameless vertical scroll area for the account screens' columns.
class AccountScrollArea : public QScrollArea {
    Q_OBJECT
public:
    explicit AccountScrollArea(QWidget *content, QWidget *parent = nullptr);
};
