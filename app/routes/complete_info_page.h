#pragma once

#include <QWidget>

/// The page of "/completeInfo": a plain page that only says it is still to be built.
class CompleteInfoPage : public QWidget {
    Q_OBJECT
public:
    explicit CompleteInfoPage(QWidget *parent = nullptr);

private:
    void restyle();
};
