#include "design/app_logo.h"
#include "framework/platform/module_pages.h"
#include "widgets/cached_layer.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRegion>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// A picture drawn by the module's code through its own objects: a layer (a QObject of the module,
// called through its relocated tables) painting the logo.
QImage drawnByTheModule()
{
    QWidget owner;
    owner.resize(96, 96);
    CachedLayer layer(&owner, [](QPainter &p) { AppLogo::paint(p, QRectF(8, 8, 80, 80), 20); });
    QImage image(96, 96, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    layer.draw(painter, QRegion(owner.rect()));
    painter.end();
    EXPECT_EQ(layer.metaObject()->className(), QByteArray("CachedLayer"));
    return image;
}

// What the module's code and read-only data hold goes from the resident set; the module runs and
// draws the same after, its code read back and its relocated tables (written at load) untouched.
TEST(ModulePagesTest, ReleasedPagesLeaveTheResidentSetAndTheModuleStillRuns)
{
    if (!QFile::exists(QStringLiteral("/proc/self/pagemap")))
        GTEST_SKIP() << "no /proc here";
    const QImage before = drawnByTheModule();
    const qint64 held = fw::ModulePages::residentKb();
    ASSERT_GT(held, 256) << "the module's code ran, so some of it is resident";

    EXPECT_GE(fw::ModulePages::release(), held / 2);
    EXPECT_LT(fw::ModulePages::residentKb(), held / 4);
    EXPECT_EQ(drawnByTheModule(), before);
    EXPECT_GT(fw::ModulePages::residentKb(), 0) << "running it read its pages back";
}

} // namespace
