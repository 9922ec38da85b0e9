#pragma once

#include "support/app_harness.h"
#include "utils/share_utils.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <stdexcept>

/// A share sheet that records what it was handed and can fail.
class HandwritingShareSheet : public ShareBackend {
public:
    struct Call {
        QStringList files;
        QString text;
        QString subject;
    };
    explicit HandwritingShareSheet(QList<Call> *calls, bool *fail) : m_calls(calls), m_fail(fail) { }
    QString shareText(const QString &, const QString &) override { return QStringLiteral("ok"); }
    QString shareFiles(const QStringList &files, const QString &text, const QString &subject) override
    {
        m_calls->append({ files, text, subject });
        if (*m_fail)
            throw std::runtime_error("sheet closed");
        return QStringLiteral("ok");
    }

private:
    QList<Call> *m_calls;
    bool *m_fail;
};

/// A fresh data root, the app's services, a manual clock and a recording share sheet.
class HandwritingHarness : public testsupport::AppHarness {
protected:
    void SetUp() override
    {
        useFreshDataRoot();
        startServices();
        quietUi();
        manual = &useManualClock();
        ShareUtils::setBackend(std::make_unique<HandwritingShareSheet>(&shares, &shareFails));
        atTearDown([] { ShareUtils::setBackend(nullptr); });
    }

    QList<HandwritingShareSheet::Call> shares;
    bool shareFails = false;
    fw::ManualClock *manual = nullptr;
};
