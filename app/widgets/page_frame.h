#pragma once

#include "widgets/app_background.h"

#include <QBoxLayout>
#include <QVBoxLayout>
#include <QWidget>

/// Lays `page` out as a titled page: `appBar` over a body that takes the rest of the height, all
/// on the app's background. Returns the body's layout (a `BodyLayout` with no margins), which the
/// page fills and refills as what it shows changes.
template <typename BodyLayout = QVBoxLayout> inline BodyLayout *framePage(QWidget *page, QWidget *appBar)
{
    auto *frame = new QWidget;
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(appBar);
    auto *body = new BodyLayout;
    body->setContentsMargins(0, 0, 0, 0);
    column->addLayout(body, 1);
    auto *outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new AppBackground(frame));
    return body;
}
