#pragma once

#include "base/bean/article_model.h"

#include <QWidget>

#include <functional>

/// One article of the reading tab: its generated cover at the left, the title (two lines), the
/// summary (four or six lines) and the category and level tags. A tap anywhere calls `onTap`.
class OptimizedArticleCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int bottomGap = 12;

    OptimizedArticleCard(Article article, std::function<void()> onTap, bool isLargeScreen, QWidget *parent = nullptr);

    const Article &article() const { return m_article; }
    bool isLargeScreen() const { return m_large; }
    /// 115 × 150 on large screens, else 90 × 120.
    static QSize coverSize(bool large) { return large ? QSize(115, 150) : QSize(90, 120); }
    static int summaryLines(bool large) { return large ? 6 : 4; }
    /// The lines of `text` as the card lays them out in `width` with at most `maxLines`, the last
    /// one ending in "…" when text was left out.
    static QStringList layoutLines(const QString &text, const QFont &font, qreal width, int maxLines);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    Article m_article;
    std::function<void()> m_onTap;
    bool m_large;
};
