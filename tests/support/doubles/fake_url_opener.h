#pragma once

#include "framework/platform/url_opener.h"

#include <QList>
#include <QString>

namespace fw {

/// An opener whose answers tests set; records every address it was asked about. Installs itself
/// for its lifetime.
class FakeUrlOpener : public UrlOpener {
public:
    FakeUrlOpener();
    ~FakeUrlOpener() override;

    bool canOpen(const QUrl &url) const override;
    bool open(const QUrl &url) override;

    bool canOpenAnswer = true;
    bool openAnswer = true;
    /// Non-empty: `open` throws it.
    QString openFailure;

    mutable QList<QUrl> asked;
    QList<QUrl> opened;
};

} // namespace fw
