#pragma once

#include "support/run_task.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace testsupport {

/// The app's own file dialog once it shows, found among the top-level widgets as a user sees it;
/// null when none opens within the wait.
inline QFileDialog *waitForFileDialog(int limitMs = 5000)
{
    QFileDialog *found = nullptr;
    waitUntil(
        [&] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *dialog = qobject_cast<QFileDialog *>(w); dialog && dialog->isVisible())
                    found = dialog;
            return found != nullptr;
        },
        limitMs);
    return found;
}

/// Types `path` into the dialog's name field and presses its accept button, as a user would.
/// False when the dialog lacks either.
inline bool typeIntoFileDialogAndAccept(QFileDialog *dialog, const QString &path)
{
    auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    auto *buttons = dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
    if (!name || !buttons)
        return false;
    name->setText(path);
    QPushButton *accept = buttons->button(QDialogButtonBox::Open);
    if (!accept)
        accept = buttons->button(QDialogButtonBox::Save);
    if (!accept || !accept->isEnabled())
        return false;
    accept->click();
    return true;
}

/// Whether no file dialog is left among the top-level widgets once the event loop has run.
inline bool fileDialogsGone(int limitMs = 5000)
{
    return waitUntil(
        [] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (qobject_cast<QFileDialog *>(w))
                    return false;
            return true;
        },
        limitMs);
}

} // namespace testsupport
