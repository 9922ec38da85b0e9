#pragma once

#include <QString>

#include <QCoroTask>

#include <optional>

/// A cloud voice synthesis request.
struct TtsSynthesisRequest {
    QString text;
    QString voice;
    QString languageType;
    bool forceRegenerate = false;
};

/// What the application server answers for a synthesis.
struct TtsSynthesisResponse {
    std::optional<QString> audioUrl;
    std::optional<bool> fromCache;
};

/// The cloud voice, synthesised through the application server ("/api/tts/synthesize").
class TtsApi {
public:
    /// A synthesis the server has not answered by then is given up (the whole call, retries
    /// included): a silent server must not hold a spoken word for the client's full time-outs.
    static constexpr qint64 synthesizeLimitMs = 15000;

    /// The finished audio's address; none after a failure of any kind (logged, never thrown).
    static QCoro::Task<std::optional<TtsSynthesisResponse>> synthesize(TtsSynthesisRequest request);
};
