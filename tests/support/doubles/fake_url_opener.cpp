/*
 * Records queried and opened addresses and gives scripted answers, though canOpen still refuses
 * whatever isWebAddress rejects.
 */
#include "support/doubles/fake_url_opener.h"

#include <stdexcept>

namespace fw {

FakeUrlOpener::FakeUrlOpener()
{
    UrlOpener::setInstance(this);
}

FakeUrlOpener::~FakeUrlOpener()
{
    UrlOpener::setInstance(nullptr);
}

bool FakeUrlOpener::canOpen(const QUrl &url) const
{
    asked.append(url);
    return canOpenAnswer && isWebAddress(url);
}

bool FakeUrlOpener::open(const QUrl &url)
{
    // A throwing call leaves no entry in opened.
    if (!openFailure.isEmpty())
        throw std::runtime_error(openFailure.toStdString());
    opened.append(url);
    return openAnswer;
}

} // namespace fw
