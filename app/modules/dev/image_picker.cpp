/*
 * Asks for one image path as a coroutine, either from a replaceable pick function or from a file
 * dialog. An empty optional from the dialog path means no file was chosen.
 */
#include "modules/dev/image_picker.h"

#include "framework/app_window.h"
#include "framework/navigator.h"

#include <QCoroSignal>
#include <QFileDialog>
#include <QPointer>

namespace {

ImagePicker::PickFn &overrideSlot()
{
    // A function-local static is built on first use, so setting an override early does not depend
    // on static initialisation order.
    static ImagePicker::PickFn pick;
    return pick;
}

QCoro::Task<std::optional<QString>> dialogPick()
{
    // The dialog can be destroyed while the coroutine is suspended; QPointer then reads null,
    // which has to be tested before selectedFiles().
    QPointer<QFileDialog> dialog = new QFileDialog(fw::AppWindow::current(), QStringLiteral("选择图片"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilter(QStringLiteral("图片 (*.png *.jpg *.jpeg *.webp *.bmp *.gif)"));
    dialog->open();
    // open() returns at once: wait for the answer without a nested event loop.
    const std::optional<int> result = co_await qCoro(dialog.data(), &QDialog::finished);
    if (!dialog || !result || *result != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        co_return std::nullopt;
    co_return dialog->selectedFiles().first();
}

} // namespace

void ImagePicker::setPickOverride(PickFn pick)
{
    overrideSlot() = std::move(pick);
}

QCoro::Task<std::optional<QString>> ImagePicker::pickImage()
{
    // An empty function converts to false, so setting an empty override brings the dialog back.
    if (const PickFn &pick = overrideSlot()) {
        auto picked = co_await pick();
        co_return picked;
    }
    auto picked = co_await dialogPick();
    co_return picked;
}
