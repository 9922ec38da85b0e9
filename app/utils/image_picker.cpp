#include "utils/image_picker.h"

#include "framework/app_window.h"
#include "framework/navigator.h"

#include <QCoroSignal>
#include <QFileDialog>
#include <QPointer>

namespace {

ImagePicker::PickFn &overrideSlot()
{
    static ImagePicker::PickFn pick;
    return pick;
}

} // namespace

void ImagePicker::setPickOverride(PickFn pick)
{
    overrideSlot() = std::move(pick);
}

QCoro::Task<std::optional<QString>> ImagePicker::pickImage()
{
    if (const PickFn &pick = overrideSlot()) {
        auto picked = co_await pick();
        co_return picked;
    }
    auto picked = co_await pickWithDialog();
    co_return picked;
}

QCoro::Task<std::optional<QString>> ImagePicker::pickWithDialog(QString title, QString nameFilter)
{
    QPointer<QFileDialog> dialog = new QFileDialog(fw::AppWindow::current(), title);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilter(nameFilter);
    dialog->open();
    // open() returns at once: wait for the answer without a nested event loop.
    const std::optional<int> result = co_await qCoro(dialog.data(), &QDialog::finished);
    if (!dialog || !result || *result != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        co_return std::nullopt;
    co_return dialog->selectedFiles().first();
}
