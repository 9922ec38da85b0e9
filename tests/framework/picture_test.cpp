#include "framework/picture.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace {

/// A filled square that paints itself red.
class RedTile : public QWidget {
protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), Qt::red); }
};

/// Builds its content for the width it is given, as the pages with a wide and a narrow layout do.
class WidthBuiltPanel : public QWidget {
public:
    WidthBuiltPanel() { new QVBoxLayout(this); }
    QPointer<QWidget> content;

protected:
    void resizeEvent(QResizeEvent *) override
    {
        delete content;
        content = new RedTile;
        layout()->addWidget(content);
    }
};

QColor centreOf(QWidget &window)
{
    const QImage shot = window.grab().toImage();
    return shot.pixelColor(shot.rect().center());
}

} // namespace

TEST(GrabPicture, WhatAWidgetBuildsWhileItIsPicturedStillPaints)
{
    struct Case {
        const char *name;
        bool explicitlyOff;
    };
    for (const Case &c : { Case{ "built while pictured", false }, Case{ "switched off by its owner", true } }) {
        SCOPED_TRACE(c.name);
        QWidget window;
        window.resize(200, 200);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        window.show();
        auto *panel = new WidthBuiltPanel;
        layout->addWidget(panel);
        if (c.explicitlyOff)
            panel->setUpdatesEnabled(false);
        // Not yet shown: Qt sends the pending resize while it takes the picture.
        const QPixmap picture = fw::grabPicture(panel);
        EXPECT_FALSE(picture.isNull());
        ASSERT_TRUE(panel->content);
        ASSERT_TRUE(testsupport::waitUntil([panel] { return panel->isVisible(); }));
        EXPECT_EQ(panel->content->updatesEnabled(), !c.explicitlyOff);
        if (!c.explicitlyOff)
            EXPECT_EQ(centreOf(window), QColor(Qt::red));
    }
}
