#pragma once

#include "widgets/photo_item.h"

#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <QCoroTask>

#include <functional>
#include <optional>

class ProgressSpinner;
class DefaultAvatarWidget;

/// The kinds of picture an ExImage shows; each has a size in logical pixels.
enum class ExImageType { bigAvatar = 2 };

/// "ExImageType.bigAvatar".
QString exImageTypeName(ExImageType type);
/// The box side of a kind when no width or height is given (bigAvatar: 120).
qreal exImageTypeSize(ExImageType type);

/// A picture from a local file or the application server, framed in a circle and scaled to
/// cover its box. While loading it shows a spinner; when loading fails, a Wi-Fi-off sign that
/// loads again on tap; without any source, the user's generated avatar. A tap runs `onTap`, or
/// opens the picture in the photo browser.
class ExImage : public QWidget {
    Q_OBJECT
public:
    enum class LoadState { none, loading, loaded, failed };

    ExImage(ExImageType exType, QString filePath, QString url, std::function<void()> onTap = {},
            std::optional<qreal> width = std::nullopt, std::optional<qreal> height = std::nullopt,
            QWidget *parent = nullptr);
    ~ExImage() override;

    LoadState loadState() const { return m_state; }
    /// The decoded picture; null unless loaded.
    QImage image() const { return m_image; }
    /// The address actually loaded (completed with the server's base URL); empty for a file.
    QString resolvedUrl() const { return m_resolvedUrl; }
    QString lastError() const { return m_error; }
    /// The reload sign shown after a failure, in widget coordinates.
    QRectF reloadSignRect() const;
    /// What a tap opens without `onTap`.
    PhotoItem browserItem() const;

    /// Loads the picture again (what tapping the reload sign does).
    void reload();

    QSize sizeHint() const override;

Q_SIGNALS:
    void loadStateChanged(ExImage::LoadState state);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void setState(LoadState state);
    void placeChildren();
    QCoro::Task<> loadPicture(quint64 generation);
    void tapped(const QPointF &position);

    ExImageType m_exType;
    QString m_filePath;
    QString m_url;
    QString m_resolvedUrl;
    std::function<void()> m_onTap;
    qreal m_width;
    qreal m_height;

    LoadState m_state = LoadState::none;
    QImage m_image;
    QString m_error;
    quint64 m_generation = 0;
    bool m_pressed = false;
    ProgressSpinner *m_spinner = nullptr;
    DefaultAvatarWidget *m_avatar = nullptr;
};
