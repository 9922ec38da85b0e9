#pragma once

#include <QHash>
#include <QImage>
#include <QSet>
#include <QTextBrowser>
#include <QUrl>

#include <functional>

/// Server Markdown shown as rich text that loads nothing it should not: raw HTML stays text,
/// pictures come only from http and https addresses (never local files or data) and links reach
/// `onLink` only for http and https targets; anything else is logged and does nothing. Pictures
/// are scaled to the content width, with a 200-high box while they load or when they fail.
/// The view grows to its text's height (it does not scroll by itself).
class MarkdownView : public QTextBrowser {
    Q_OBJECT
public:
    static constexpr int placeholderHeight = 200;
    /// Wider pictures are scaled down on arrival, so a huge picture costs no more than this.
    static constexpr int maxImageWidth = 1600;
    /// A picture is never shown taller than this (a 1 × 30000 strip would stretch the page).
    static constexpr int maxImageHeight = 1200;

    explicit MarkdownView(QWidget *parent = nullptr);

    /// Renders `markdown` within MarkdownBounds; empty shows "暂无内容" in italics.
    void setContent(const QString &markdown);
    QString content() const { return m_content; }

    std::function<void(const QString &url)> onLink;
    std::function<void(const QString &url)> onImageTap;

    /// Addresses of the pictures asked for (http and https only ever reach the network).
    QSet<QString> requestedImages() const { return m_requested; }
    /// Addresses refused because they were not http or https.
    QSet<QString> refusedImages() const { return m_refused; }
    /// Whether the picture at `url` arrived.
    bool hasImage(const QString &url) const { return m_images.contains(url); }
    bool imageFailed(const QString &url) const { return m_failed.contains(url); }

    static bool isWebAddress(const QUrl &url);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    QVariant loadResource(int type, const QUrl &name) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void applyStyle();
    void fitHeight();
    QImage placeholder(bool broken) const;
    QImage scaledForWidth(const QImage &image) const;
    static QImage fitWithin(const QImage &image, int maxWidth, int maxHeight);
    void fetch(const QString &url);

    QString m_content;
    QHash<QString, QImage> m_images;
    QSet<QString> m_failed;
    QSet<QString> m_requested;
    QSet<QString> m_refused;
};
