#pragma once

#include <QWidget>

/// The narrow layout's stack of the four entry areas, 32 apart: quick entries, study dashboard,
/// discovery zone and tools.
class HomeFunctionArea : public QWidget {
    Q_OBJECT
public:
    explicit HomeFunctionArea(QWidget *parent = nullptr);
};
