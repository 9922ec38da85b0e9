#pragma once

#include "base/json.h"
#include "base/model/api_response.h"

#include <QObject>
#include <QString>

#include <QCoroTask>

#include <optional>

class HttpUtils;

/// The scores a reader saves besides the overall and pronunciation ones, and the mode it saves
/// them from ("reading", "epub_reader"; the follow-reading card sends none).
struct FollowReadingSaveExtras {
    std::optional<double> fluencyScore;
    std::optional<double> completenessScore;
    std::optional<double> prosodyScore;
    std::optional<QString> learningMode;
};

/// The client of "/api/follow-reading/save", shared by the follow-reading card and the readers.
/// It never throws: an answer without body, or one that is no envelope, gives `success` false,
/// "保存失败", code -1.
class FollowReadingApi : public QObject {
    Q_OBJECT
public:
    static inline const QString savePath = QStringLiteral("/api/follow-reading/save");

    /// The shared instance on the app's HTTP client, made on first use.
    static FollowReadingApi &instance();

    /// Without `http`, every call goes through the app's shared HTTP client.
    explicit FollowReadingApi(HttpUtils *http = nullptr, QObject *parent = nullptr);

    /// POSTs {"wordText", "overallScore", then each given score and "learningMode"}.
    QCoro::Task<ApiResponse<Json>> saveRecord(QString wordText, double overallScore,
        std::optional<double> pronunciationScore = std::nullopt, FollowReadingSaveExtras extras = {});

    /// The request body, members in sending order.
    static Json saveBody(const QString &wordText, double overallScore, std::optional<double> pronunciationScore,
        const FollowReadingSaveExtras &extras);

private:
    HttpUtils &http() const;

    HttpUtils *m_http;
};
