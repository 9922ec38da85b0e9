#pragma once

#include <QString>
#include <QWidget>

#include <functional>

/// The record-and-score section of a word, in its least form until the recorder arrives: a row
/// with a button that plays the reference audio. It shows nothing unless the language is "ru" and
/// the reference text holds a Cyrillic letter, nor while the follow-reading setting is off.
class WordFollowReadingWidget : public QWidget {
    Q_OBJECT
public:
    WordFollowReadingWidget(
        QString referenceText, QString language, std::function<void()> onPlayReference, QWidget *parent = nullptr);

    /// Whether the section applies to `text` in `language` (the setting aside).
    static bool appliesTo(const QString &text, const QString &language);
    /// The study setting's answer; the features that own the settings install it (true without).
    static void setSettingProbe(std::function<bool()> probe);
};
