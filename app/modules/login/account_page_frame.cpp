/*
 * Wraps a content widget in a scroll area that stretches it to the viewport, never shows a
 * horizontal bar and lets the background show through.
 */
#include "modules/login/account_page_frame.h"

AccountScrollArea::AccountScrollArea(QWidget *content, QWidget *parent) : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    content->setAttribute(Qt::WA_TranslucentBackground);
    setWidget(content);
}
