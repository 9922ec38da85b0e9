/*
 * Keeps two kinds of failure off Qt's usual path: a fatal message while Qt starts, and an
 * exception leaving an event handler. The start guard swaps in a message handler and keeps the
 * earlier one in a file-level pointer, so begin must precede end.
 */
#include "runner_application.h"

#include <QByteArray>

#include <cstdio>
#include <unistd.h>

namespace {

QtMessageHandler g_previousHandler = nullptr;

void startMessage(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type != QtFatalMsg) {
        if (g_previousHandler)
            g_previousHandler(type, context, text);
        else
            std::fprintf(stderr, "%s\n", qFormatLogMessage(type, context, text).toLocal8Bit().constData());
        return;
    }
    std::fprintf(stderr, "velmora: cannot start the window system: %s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
    // Qt's own objects are half made here: nothing is left to clean up that the exit would reach.
    ::_exit(1);
}

} // namespace

RunnerApplication::RunnerApplication(int &argc, char **argv, const ZorvikEngineTable *table)
    : QApplication(argc, argv), m_table(table)
{
}

bool RunnerApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        // The type is written as its number, so a close event sent to a plain widget reads "event
        // 19 for QWidget".
        const QByteArray where = QByteArrayLiteral("event ") + QByteArray::number(int(event ? event->type() : 0))
            + QByteArrayLiteral(" for ") + QByteArray(receiver ? receiver->metaObject()->className() : "");
        if (m_table)
            m_table->report_handler_exception(where.constData());
        // False tells the sender that the event was not handled; the loop carries on.
        return false;
    }
}

void RunnerApplication::beginStartGuard()
{
    g_previousHandler = qInstallMessageHandler(startMessage);
}

void RunnerApplication::endStartGuard()
{
    // A null pointer here puts Qt's default handler back.
    qInstallMessageHandler(g_previousHandler);
    g_previousHandler = nullptr;
}
