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
    /// The finished audio's address; none after a failure of any kind (logged, never thrown).
    static QCoro::Task<std::optional<TtsSynthesisResponse>> synthesize(TtsSynthesisRequest request);
};
