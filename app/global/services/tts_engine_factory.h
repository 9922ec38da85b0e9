#pragma once

#include "framework/lifecycle.h"
#include "framework/observable.h"
#include "global/services/tts_engine_type.h"

#include <QObject>

class HttpUtils;

/// Which speech engine the app uses, and whether the system offers a voice of its own.
class TtsEngineFactory : public QObject, public fw::Lifecycle {
    Q_OBJECT
public:
    /// `http` null: the client singleton.
    explicit TtsEngineFactory(HttpUtils *http = nullptr, QObject *parent = nullptr);

    fw::Observable<TtsEngineType> currentEngine{TtsEngineType::system};
    /// This desktop build has no system voice.
    fw::Observable<bool> isSystemTtsAvailable{false};

    HttpUtils &httpUtils() const;

private:
    HttpUtils *m_http;
};
