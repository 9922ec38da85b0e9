#pragma once

#include "base/bean/article_model.h"

#include <QPointer>
#include <QWidget>

class QHBoxLayout;
class QLabel;
class QSlider;
class QVBoxLayout;
class ReadingDetailController;

/// The card at the top of the article: category, level and word-count chips, the title and the
/// Chinese title.
class ArticleHeroSection : public QWidget {
    Q_OBJECT
public:
    ArticleHeroSection(Article article, bool isTablet, QWidget *parent = nullptr);
    /// The chips' texts, in order.
    QStringList tagTexts() const { return m_tags; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void build();
    Article m_article;
    bool m_tablet;
    QStringList m_tags;
};

/// "相关推荐": a horizontal row of related-article cards (three placeholders while they load,
/// nothing when there are none); a tap opens that article's own reader page.
class RelatedArticlesWidget : public QWidget {
    Q_OBJECT
public:
    enum class Shown { nothing, skeleton, cards };
    RelatedArticlesWidget(bool isTablet, ReadingDetailController *controller, QWidget *parent = nullptr);
    Shown shown() const { return m_shown; }
    /// Cards in the row (placeholders included).
    int cardCount() const;
    /// Opens the related article at `index` (what a tap on its card does).
    void openCard(int index);

private:
    void rebuild();
    bool m_tablet;
    QPointer<ReadingDetailController> m_controller;
    QVBoxLayout *m_layout = nullptr;
    QHBoxLayout *m_row = nullptr;
    Shown m_shown = Shown::nothing;
};

/// The fixed side panel of the tablet layout: article information, the read-aloud panel and the
/// size slider with the translation switch.
class ReadingDetailSidebar : public QWidget {
    Q_OBJECT
public:
    static constexpr int panelWidth = 320;
    ReadingDetailSidebar(Article article, ReadingDetailController *controller, QWidget *parent = nullptr);
    QSlider *sizeSlider() const { return m_slider; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *buildInfoCard(bool dark);
    QWidget *buildAppearanceCard(bool dark);
    Article m_article;
    QPointer<ReadingDetailController> m_controller;
    QSlider *m_slider = nullptr;
};
