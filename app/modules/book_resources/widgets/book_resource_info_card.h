#pragma once

#include "modules/book_resources/models/book_resource_models.h"

#include <QImage>
#include <QStringList>
#include <QWidget>

#include <QCoroTask>

class ElidedText;
class QLabel;

/// The 100 × 140 cover of the info card: the network picture of `coverUrl` once it has loaded,
/// the generated default cover before that, after a failure and without an address.
class BookResourceCover : public QWidget {
    Q_OBJECT
public:
    explicit BookResourceCover(const BookResourceResponse &resource, QWidget *parent = nullptr);

    /// The shared-element tag: "book_cover_" + objectId.
    QString heroTag() const { return m_heroTag; }
    bool showsNetworkPicture() const { return !m_picture.isNull(); }
    /// Whether a load of the address is still running.
    bool isLoading() const { return m_loading; }

Q_SIGNALS:
    void loadFinished();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QCoro::Task<> load(QString address);
    void paintDefaultCover(QPainter &p, const QRectF &box) const;

    QString m_heroTag;
    QString m_category;
    QString m_fileType;
    QImage m_picture;
    bool m_loading = false;
};

/// The identity card of a book file: cover, title, category and file-type chips and uploader.
class BookResourceInfoCard : public QWidget {
    Q_OBJECT
public:
    explicit BookResourceInfoCard(const BookResourceResponse &resource, QWidget *parent = nullptr);

    BookResourceCover *cover() const { return m_cover; }
    ElidedText *titleLabel() const { return m_title; }
    QLabel *categoryLabel() const { return m_category; }
    QLabel *fileTypeLabel() const { return m_fileType; }
    /// Null when the resource names no uploader.
    ElidedText *uploaderLabel() const { return m_uploader; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_accent;
    BookResourceCover *m_cover = nullptr;
    ElidedText *m_title = nullptr;
    QLabel *m_category = nullptr;
    QLabel *m_fileType = nullptr;
    ElidedText *m_uploader = nullptr;
};

/// The legal notice above the download button; the same on every detail page.
class BookResourceDisclaimer : public QWidget {
    Q_OBJECT
public:
    static const QStringList &notices();
    static inline const QString title = QStringLiteral("免责声明与法律提示");
    static inline const QString closingNote = QStringLiteral("点击下载即表示您已阅读并同意遵守以上条款");

    explicit BookResourceDisclaimer(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
