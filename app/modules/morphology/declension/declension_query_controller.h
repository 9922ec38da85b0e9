#pragma once

#include "base/base_controller.h"
#include "base/bean/analysis_data.h"
#include "framework/observable.h"

#include <QCoroTask>

#include <optional>

/// The declension query: one word to its six-case table through DeclensionService, copied as
/// text on demand. The loading flag is the base's `isLoading`.
///
/// Queries may overlap (Enter while one runs): each run takes a number, an older run's answer or
/// failure is dropped, and the loading flag follows the newest run only.
class DeclensionQueryController : public BaseController {
    Q_OBJECT
public:
    static inline const QString logTag = QStringLiteral("DeclensionQuery");

    explicit DeclensionQueryController(QObject *parent = nullptr);

    fw::Observable<QString> query;
    fw::Observable<std::optional<AnalysisData>> resultValue;

    void updateQuery(const QString &text);
    QCoro::Task<> analyze();
    QCoro::Task<> copyTable();

    bool isLoadingValue() const { return isLoading(); }
    const std::optional<AnalysisData> &result() const { return resultValue(); }

    /// The eleven lines `copyTable` copies.
    static QString tableText(const AnalysisData &data);

private:
    quint64 m_run = 0;
};
