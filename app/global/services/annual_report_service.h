#pragma once

#include "framework/lifecycle.h"

#include <QObject>

class HttpUtils;

/// Whether an annual report is available. Its server calls arrive with the check-in feature; the
/// service is registered at start-up so that early code finds it.
class AnnualReportService : public QObject, public fw::Lifecycle {
    Q_OBJECT
public:
    /// `http` null: the client singleton.
    explicit AnnualReportService(HttpUtils *http = nullptr, QObject *parent = nullptr) : QObject(parent), m_http(http) {}

private:
    HttpUtils *m_http;
};
