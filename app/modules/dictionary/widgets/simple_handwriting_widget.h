#pragma once

#include <QLabel>
#include <QString>

#include <optional>

/// A Reroror text in the handwriting font the preference "dictionary_handwriting_font" names
/// ("MarckScript" when never set; a family the machine lacks falls back to Lobster, then to the
/// app font). Letter spacing 0.8, line height 1.3; white in dark mode, #2D3436 otherwise unless a
/// colour is given. A text without a Cyrillic letter shows nothing.
class SimpleHandwritingWidget : public QLabel {
public:
    static inline const QString fontPreference = QStringLiteral("dictionary_handwriting_font");

    SimpleHandwritingWidget(const QString &text, qreal fontSize, std::optional<QColor> colour = std::nullopt,
        Qt::Alignment alignment = Qt::AlignLeft, QWidget *parent = nullptr);

    /// The family the preference names, mapped to what this machine has.
    static QString resolvedFamily();
};
