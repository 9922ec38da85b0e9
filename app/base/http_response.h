#pragma once

#include "base/json_elements.h"
#include "framework/worker.h"

#include <QByteArray>
#include <QMap>
#include <QString>

#include <memory>
#include <optional>
#include <string>
#include <utility>

/// Answers with a body above this size are parsed, decoded and freed on a worker thread: walking or
/// freeing the value of a body of megabytes would hold the UI for longer than a frame.
constexpr qsizetype answerBesideUiBytes = 256 * 1024;

/// What every HttpUtils call completes with. The decoded value of a large answer is freed on a
/// worker thread whenever the response lets go of it (destroyed or assigned over), so no caller
/// frees a tree of megabytes on the UI thread by leaving its scope.
template <class T>
struct HttpResponse {
    /// Absent when the call failed before an answer came (or its body broke off).
    std::optional<int> statusCode;
    /// The reason phrase, or "Can not connect to server. Reason: " + the error after a transport
    /// failure.
    QString statusMessage;
    /// Response headers, names in lower case; several values of one name joined by ",".
    QMap<QString, QString> headers;
    /// The raw body.
    QByteArray body;
    /// The body decoded by the caller's decoder; absent after a transport failure.
    std::optional<T> data;
    /// For an elementwise call (GetArgs::elementwise) whose large JSON answer is kept undecoded:
    /// the items of the array `data` holds empty at `elementsPath`, which a reader of
    /// HttpUtils::readBesideUi walks with jsonread::forEachItem.
    std::shared_ptr<const JsonElements> elements;
    std::vector<std::string> elementsPath;

    HttpResponse() = default;
    HttpResponse(const HttpResponse &) = default;
    HttpResponse(HttpResponse &&) noexcept = default;
    HttpResponse &operator=(const HttpResponse &other)
    {
        if (this != &other) {
            releaseData();
            statusCode = other.statusCode;
            statusMessage = other.statusMessage;
            headers = other.headers;
            body = other.body;
            data = other.data;
            elements = other.elements;
            elementsPath = other.elementsPath;
        }
        return *this;
    }
    HttpResponse &operator=(HttpResponse &&other) noexcept
    {
        if (this != &other) {
            releaseData();
            statusCode = std::move(other.statusCode);
            statusMessage = std::move(other.statusMessage);
            headers = std::move(other.headers);
            body = std::move(other.body);
            data = std::move(other.data);
            elements = std::move(other.elements);
            elementsPath = std::move(other.elementsPath);
        }
        return *this;
    }
    ~HttpResponse() { releaseData(); }

    /// Status 200 to 299.
    bool isOk() const { return statusCode && *statusCode >= 200 && *statusCode <= 299; }
    QString bodyString() const { return QString::fromUtf8(body); }

private:
    // Kept out of line: g++ 12 inlined into a temporary's destruction warns of an uninitialised value.
    [[gnu::noinline]] void releaseData()
    {
        if (data && body.size() > answerBesideUiBytes)
            fw::releaseOnWorker(std::move(*data));
        data.reset();
    }
};
