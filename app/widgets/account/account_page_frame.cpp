#include "widgets/account/account_page_frame.h"

#include "widgets/transparent_scroll_area.h"

int accountCardLimitFor(int width)
{
    if (width >= 1200)
        return 500;
    if (width >= 600)
        return 450;
    return QWIDGETSIZE_MAX;
}

AccountScrollArea::AccountScrollArea(QWidget *content, QWidget *parent) : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The page background shows through: nothing between it and the content paints.
    makeSeeThrough(this);
    setWidget(content);
    content->setAutoFillBackground(false);
}
