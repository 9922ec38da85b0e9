// The yardstick of scripts/measure-startup: a bare Qt Widgets window (a QLabel at 1280x720) that
// reports its first shown frame the way velmora does (ZORVIK_STARTUP_TIMING=1), then closes; without
// that setting it stays open until it is closed.
// Given --pages, the yardstick of scripts/measure-page-switch instead: a QStackedWidget of two
// labelled pages under a button that switches them, the button's screen rectangle printed the way
// velmora prints its widgets' (ZORVIK_PRINT_GEOMETRY), "velmora: geometry switch X Y W H".
#include <QApplication>
#include <QExposeEvent>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <cstdio>
#include <ctime>
#include <sys/resource.h>
#include <unistd.h>

namespace {

long long msSinceProcessStart()
{
    QFile stat(QStringLiteral("/proc/self/stat"));
    timespec now{};
    if (!stat.open(QIODevice::ReadOnly) || clock_gettime(CLOCK_BOOTTIME, &now) != 0)
        return -1;
    const QByteArray text = stat.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    const long hz = sysconf(_SC_CLK_TCK);
    if (fields.size() <= 19 || hz <= 0)
        return -1;
    return (long long)now.tv_sec * 1000 + now.tv_nsec / 1'000'000 - fields.at(19).toLongLong() * 1000 / hz;
}

class Watch : public QObject {
protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Expose && static_cast<QWindow *>(watched)->isExposed()) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, qApp, [] {
                rusage usage{};
                getrusage(RUSAGE_SELF, &usage);
                const long long cpu = (long long)(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000
                    + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000;
                std::fprintf(stderr, "velmora: first frame shown %lld ms after process start (cpu %lld ms)\n",
                    msSinceProcessStart(), cpu);
                std::fprintf(stderr, "start-up phases (ms after process start): kernel cpu %lld, page faults %ld\n",
                    (long long)usage.ru_stime.tv_sec * 1000 + usage.ru_stime.tv_usec / 1000,
                    usage.ru_minflt + usage.ru_majflt);
                // Timed runs end here; an untimed one stays open to have its memory read.
                if (qEnvironmentVariableIsSet("ZORVIK_STARTUP_TIMING"))
                    QTimer::singleShot(200, qApp, &QCoreApplication::quit);
            });
        }
        return false;
    }
};

int runPages()
{
    QWidget window;
    window.setWindowTitle(QStringLiteral("velmora"));
    window.setGeometry(10, 10, 1280, 720);
    auto *layout = new QVBoxLayout(&window);
    auto *button = new QPushButton(QStringLiteral("Switch"));
    auto *pages = new QStackedWidget;
    for (const char *text : { "Page one", "Page two" }) {
        auto *page = new QLabel(QString::fromLatin1(text));
        page->setAlignment(Qt::AlignCenter);
        QFont font = page->font();
        font.setPixelSize(64);
        page->setFont(font);
        pages->addWidget(page);
    }
    layout->addWidget(button);
    layout->addWidget(pages, 1);
    QObject::connect(
        button, &QPushButton::clicked, pages, [pages] { pages->setCurrentIndex(1 - pages->currentIndex()); });
    window.show();
    // Once laid out and shown, where the button is on screen.
    QTimer::singleShot(200, button, [button] {
        const QPoint at = button->mapToGlobal(QPoint(0, 0));
        std::fprintf(
            stderr, "velmora: geometry switch %d %d %d %d\n", at.x(), at.y(), button->width(), button->height());
    });
    return QApplication::exec();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (QCoreApplication::arguments().contains(QStringLiteral("--pages")))
        return runPages();
    QLabel label(QStringLiteral("Zorvik"));
    label.setWindowTitle(QStringLiteral("velmora"));
    label.setGeometry(10, 10, 1280, 720);
    label.winId();
    Watch watch;
    label.windowHandle()->installEventFilter(&watch);
    label.show();
    return QApplication::exec();
}
