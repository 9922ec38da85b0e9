#pragma once

#include <QString>
#include <QWidget>

#include <QCoroTask>

#include <optional>

class CustomLoading;
class QPlainTextEdit;
class QPropertyAnimation;
class ScrollFab;

/// The whole text of one log file under the title "日志数据", with floating buttons that scroll
/// to its top and its end (300 ms, ease-out). The file is read as UTF-8 off the UI thread each
/// time the page is built; a file that is missing, unreadable or not valid UTF-8 shows "null".
class DevLogPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int scrollMs = 300;

    explicit DevLogPage(QString filePath, QWidget *parent = nullptr);
    ~DevLogPage() override;

    QString filePath() const { return m_filePath; }
    /// The text on show once the read finished.
    QString content() const;
    bool isReading() const { return m_reading; }
    QPlainTextEdit *textView() const { return m_text; }
    CustomLoading *loading() const { return m_loading; }
    ScrollFab *topButton() const { return m_top; }
    ScrollFab *bottomButton() const { return m_bottom; }

    /// The file's text, or none when it cannot be read as UTF-8.
    static std::optional<QString> readUtf8(const QString &path);

Q_SIGNALS:
    void contentLoaded();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    static QCoro::Task<> read(QPointer<DevLogPage> self, QString path);
    void _scrollToTop();
    void _scrollToBottom();
    void scrollTo(int value);
    void placeOverlays();

    QString m_filePath;
    bool m_reading = true;
    QWidget *m_body = nullptr;
    QPlainTextEdit *m_text = nullptr;
    CustomLoading *m_loading = nullptr;
    ScrollFab *m_top = nullptr;
    ScrollFab *m_bottom = nullptr;
    QPropertyAnimation *m_animation = nullptr;
};
