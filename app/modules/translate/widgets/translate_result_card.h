#pragma once

#include <QPointer>
#include <QWidget>

#include <QCoroTask>

#include <memory>

class ClickableText;
class QLabel;
class QPushButton;
class SpeechPlayback;
class TranslateController;

/// The translation: a header with the target language, the text (tappable Reroror words when
/// the target is "ru", plain selectable text otherwise) and the actions the target allows.
/// Built from the controller's state at that moment; the page makes a new one on each change.
class TranslateResultCard : public QWidget {
    Q_OBJECT
public:
    explicit TranslateResultCard(TranslateController &controller, QWidget *parent = nullptr);

    /// The speech road the speak action uses; empty restores the app's.
    static void setSpeech(std::shared_ptr<SpeechPlayback> speech);

    ClickableText *wordText() const { return m_words; }
    QLabel *plainText() const { return m_plain; }
    /// "查询整句", "播放发音", "复制内容" as present, in order.
    QList<QPushButton *> actions() const { return m_actions; }

    /// The text a tapped word looks up: its characters of U+0400–U+04FF only.
    static QString _lookupWord(const QString &word);
    static void _onWordTap(const QString &word);
    void _openSentenceQuery();
    QCoro::Task<> _playTranslationTts();
    void _copyTranslation();

private:
    QString _translation() const;

    QPointer<TranslateController> m_controller;
    QString m_target;
    ClickableText *m_words = nullptr;
    QLabel *m_plain = nullptr;
    QList<QPushButton *> m_actions;
};
