#pragma once

#include <QScrollArea>

/// A transparent, frameless vertical scroll area for the account screens' columns.
class AccountScrollArea : public QScrollArea {
    Q_OBJECT
public:
    explicit AccountScrollArea(QWidget *content, QWidget *parent = nullptr);
};
