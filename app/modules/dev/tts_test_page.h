#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <QCoroTask>

class DevActionButton;
class HybridTtsService;
class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;

/// Speaks any text through HybridTtsService with the selected engine or the first-generation
/// online one, tests the speech server connection, clears the speech caches and stops playback,
/// under the title "TTS测试". The two speaking tests exclude each other; connection test, cache
/// clearing and stop stay usable meanwhile. The language buttons and the online-engine test
/// change app-wide speech settings.
class TtsTestPage : public QWidget {
    Q_OBJECT
public:
    static inline const QString russianSample = QStringLiteral("Привет! Как дела?");
    static inline const QString chineseSample = QStringLiteral("你好，这是语音测试。");

    explicit TtsTestPage(QWidget *parent = nullptr);
    ~TtsTestPage() override;

    QString status() const { return _status; }
    bool isTesting() const { return _isTesting; }
    QString text() const;
    void setText(const QString &text);

    QCoro::Task<> _testSystemTts();
    QCoro::Task<> _testEdgeTts();
    QCoro::Task<> _testConnection();
    QCoro::Task<> _clearCache();
    QCoro::Task<> stopSpeaking();

    QLabel *statusLabel() const { return m_statusLabel; }
    QLabel *engineLabel() const { return m_engineLabel; }
    QLabel *systemLabel() const { return m_systemLabel; }
    QPlainTextEdit *textField() const { return _textController; }
    QPushButton *russianButton() const { return m_russian; }
    QPushButton *chineseButton() const { return m_chinese; }
    DevActionButton *systemButton() const { return m_system; }
    DevActionButton *edgeButton() const { return m_edge; }
    DevActionButton *connectionButton() const { return m_connection; }
    DevActionButton *clearButton() const { return m_clear; }
    DevActionButton *stopButton() const { return m_stop; }

Q_SIGNALS:
    void statusChanged(const QString &status);

private:
    /// The registered service; throws fw::ServiceNotFound when there is none.
    static HybridTtsService &service();
    static QCoro::Task<> speakTest(QPointer<TtsTestPage> self, bool edge);
    void setStatus(const QString &status);
    void setTesting(bool testing);
    void chooseLanguage(const QString &text, const QString &language);
    void start(QCoro::Task<> task, const QString &where);
    void bindEngineCard();
    void refreshEngineCard();
    /// The theme's colours on the page, its cards, texts and field; again after every theme change.
    void applyTheme();

    QPlainTextEdit *_textController = nullptr;
    bool _isTesting = false;
    QString _status = QStringLiteral("准备就绪");

    QFrame *m_statusBox = nullptr;
    QFrame *m_engineCard = nullptr;
    QLabel *m_textCaption = nullptr;
    QLabel *m_statusLabel = nullptr;
    QLabel *m_engineLabel = nullptr;
    QLabel *m_systemLabel = nullptr;
    QPushButton *m_russian = nullptr;
    QPushButton *m_chinese = nullptr;
    DevActionButton *m_system = nullptr;
    DevActionButton *m_edge = nullptr;
    DevActionButton *m_connection = nullptr;
    DevActionButton *m_clear = nullptr;
    DevActionButton *m_stop = nullptr;
};
