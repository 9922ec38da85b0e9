#pragma once

#include "framework/completion.h"
#include "modules/marketing/marketing_poster_model.h"

#include <QEasingCurve>
#include <QImage>
#include <QPointer>
#include <QWidget>

#include <QCoroTask>

#include <functional>
#include <optional>

/// One poster as a modal picture over the whole window. Invisible (scale 0.8, opacity 0) until
/// the picture's proportions are known, then 300 ms to full size; shrinks and fades out when
/// closed by its close button or a tap on the poster, which then goes to
/// `MarketingPosterService::handlePosterClick`. A tap outside the poster closes it at once.
/// A picture that cannot be loaded (an empty address included) gives a 16 : 9 box with a broken-
/// image icon; the poster still opens and still counts a tap. Frames run through fw::Clock.
class MarketingPosterDialog : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 animationMs = 300;
    static constexpr qint64 clickDelayMs = 100;
    static inline const QString tag = QStringLiteral("MarketingPosterDialog");

    explicit MarketingPosterDialog(MarketingPosterModel poster, QWidget *parent = nullptr);
    ~MarketingPosterDialog() override;

    const MarketingPosterModel poster;

    /// The poster box for a window of `window` size and an image ratio (width / height).
    static QSizeF posterBox(QSize window, std::optional<double> ratio);
    /// easeOutBack and easeOut as the standard cubic Béziers.
    static QEasingCurve easeOutBack();
    static QEasingCurve easeOut();

    std::optional<double> imageAspectRatio() const { return _imageAspectRatio; }
    bool imageReady() const { return _imageReady; }
    bool imageFailed() const { return m_failed; }
    /// The controller's value, 0 … 1.
    double animationValue() const { return m_value; }
    double scale() const;
    double opacity() const;
    QRectF boxRect() const;
    QRectF closeButtonRect() const;

    void _closeDialog();
    QCoro::Task<> _handlePosterClick();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void _loadImage();
    void imageLoaded(const QImage &image);
    void imageFailedToLoad(const QString &error);
    void runForward();
    void runBackward(std::function<void()> done);
    void frame();
    void closeNow();

    std::optional<double> _imageAspectRatio;
    bool _imageReady = false;
    bool m_failed = false;
    QImage m_image;
    double m_value = 0;
    int m_direction = 0; ///< 1 forwards, -1 backwards, 0 at rest
    qint64 m_lastFrameMs = 0;
    bool m_frameQueued = false;
    bool m_closing = false;
    std::function<void()> m_onBackwardDone;
    std::optional<fw::Completion<bool>> m_clickDone;
};
