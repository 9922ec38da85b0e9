#pragma once

#include <QString>

#include <stdexcept>

/// An error whose shown text the app wrote for the learner (FailureText::forError hands it on);
/// what() keeps the logged text, which may hold an address, a path or a layer's words.
class ShownFailure : public std::runtime_error {
public:
    ShownFailure(const QString &logged, QString shown)
        : std::runtime_error(logged.toStdString()), m_shown(std::move(shown))
    {
    }
    /// The app's own text, shown as it is logged.
    explicit ShownFailure(const QString &text) : ShownFailure(text, text) { }
    const QString &shown() const { return m_shown; }

private:
    QString m_shown;
};
