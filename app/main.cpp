#include "main.h"

#include "framework/platform/unix_signals.h"

#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

int appMain(int &argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zorvik"));
    QApplication::setOrganizationName(QStringLiteral("Quillbyte"));
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPixelSize(14);
    QApplication::setFont(font);

    QWidget window;
    window.setWindowTitle(QStringLiteral("Zorvik"));
    window.resize(1280, 720);
    auto *layout = new QVBoxLayout(&window);
    auto *label = new QLabel(QStringLiteral("/404"), &window);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
    window.show();

    fw::UnixSignalWatcher signalWatcher;
    QObject::connect(&signalWatcher, &fw::UnixSignalWatcher::terminationRequested, &window, [&window] { window.close(); });
    return QApplication::exec();
}
