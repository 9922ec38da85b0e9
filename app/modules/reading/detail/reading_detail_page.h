#pragma once

#include <QPointer>
#include <QWidget>

class QScrollArea;
class QVBoxLayout;
class ReadingDetailController;
struct Article;

/// The article reader of "/reading/detail": the loading view until the article is known, then the
/// phone layout (one scrolling column with a floating read-aloud button) or, on a large space,
/// the article beside the side panel. Reads the controller only.
class ReadingDetailPage : public QWidget {
    Q_OBJECT
public:
    enum class Layout { loading, phone, tablet };

    static constexpr int appBarHeight = 80;
    static constexpr int titleLimit = 20;

    explicit ReadingDetailPage(ReadingDetailController *controller, QWidget *parent = nullptr);

    /// Large: a desktop-class window, or wider than 700 and wider than high.
    static bool isLargeSpace(const QSize &space, bool desktopWindow);
    /// The title cut to 20 UTF-16 units plus "..." (never inside a surrogate pair).
    static QString appBarTitle(const QString &title);
    /// Piece `index` of the translation at "\n\n", trimmed; "" beyond it. `content` is not read.
    static QString _getChineseParagraph(const QString &content, const QString &contentTranslation, int index);

    Layout layout() const { return m_layout; }
    bool hasFloatingButton() const;
    /// The floating button's text ("朗读全文", "重新朗读", "正在朗读全文...") or "" when hidden.
    QString floatingText() const;
    ReadingDetailController *controller() const { return m_controller; }
    /// Opens the reading settings sheet.
    void _showFontSettingsDialog();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();
    QWidget *buildArticleView(const Article &article, bool tablet);
    QWidget *buildScrollColumn(const Article &article, bool tablet, bool withControls);
    void rebuildFloating();
    void placeFloating();
    Layout wantedLayout() const;
    bool isDesktopWindow() const;

    QPointer<ReadingDetailController> m_controller;
    QVBoxLayout *m_root = nullptr;
    QWidget *m_view = nullptr;
    QWidget *m_floating = nullptr;
    QString m_floatingText;
    Layout m_layout = Layout::loading;
    bool m_floatingWanted = false;
};
