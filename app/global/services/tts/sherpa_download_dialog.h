#pragma once

#include "design/palette.h"
#include "framework/observable.h"

#include <QColor>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <QCoroTask>

#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;
class SherpaOnnxTtsService;

/// The modal offer of the offline voice models, with their download progress. One form offers
/// the missing default voices ("ru", "zh"); the other (the variant prompt) one alternative voice.
/// Shown on the window's modal layer; tapping outside closes it. The texts are fixed when it opens;
/// the progress line, the bar and the buttons follow the service's observables.
class SherpaDownloadDialog : public QWidget {
    Q_OBJECT
public:
    /// Opens the offer of the missing default voices and returns once it is open.
    /// `downloadInProgress` (the hybrid service's flag, outliving the dialog) is set while the
    /// dialog's downloads run; `setDialogShown(false)` is called when the dialog closes.
    static QCoro::Task<> show(fw::Observable<bool> *downloadInProgress, std::function<void(bool)> setDialogShown,
                              SherpaOnnxTtsService *service);
    /// Opens the offer of the alternative voice `key` and returns at once.
    static void showVariantPrompt(const QString &key, SherpaOnnxTtsService *service);

    /// The body text of the default-voice offer for the missing keys.
    static QString bodyText(const QStringList &missingKeys);
    /// The body text of the offer of the alternative voice `key`.
    static QString variantBodyText(const QString &key);
    /// The progress line ("正在下载（俄语）42%"); empty when the service is idle.
    static QString progressText(const SherpaOnnxTtsService &service, const QString &languageLabel);

    enum class Mode { defaults, variant };
    /// The accent of both forms.
    static constexpr QRgb accentColour = Palette::slateBlue;
    static constexpr int cardWidth = 360;

    /// `downloadInProgress` may be null for the variant prompt.
    SherpaDownloadDialog(Mode mode, QString body, QString variantKey, SherpaOnnxTtsService *service,
                         fw::Observable<bool> *downloadInProgress, bool isDark, QWidget *parent = nullptr);

    QPushButton *laterButton() const { return m_later; }
    QPushButton *downloadButton() const { return m_download; }
    QLabel *progressLabel() const { return m_progressLabel; }
    QProgressBar *progressBar() const { return m_bar; }

Q_SIGNALS:
    /// The download button was pressed.
    void downloadRequested();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();
    bool busy() const;
    QString languageLabel() const;

    Mode m_mode;
    bool m_isDark;
    QString m_variantKey;
    QPointer<SherpaOnnxTtsService> m_service;
    fw::Observable<bool> *m_downloadInProgress;
    QLabel *m_progressLabel = nullptr;
    QProgressBar *m_bar = nullptr;
    QPushButton *m_later = nullptr;
    QPushButton *m_download = nullptr;
};
