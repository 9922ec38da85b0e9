#pragma once

#include "base/bean/article_model.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QVBoxLayout;
class ReadingDetailController;

/// One run of a paragraph: a word (tappable) or the gap between words.
struct ParagraphRun {
    QString text;
    bool isWord = false;
    bool operator==(const ParagraphRun &) const = default;
};

/// The card of one paragraph: the Reroror text with every word tappable (the lookup sheet opens
/// for it), the paragraph's translation when shown, and the read, follow, intensive and
/// translation buttons. Highlighted while its speech runs. Keeps no state.
class ArticleParagraphWidget : public QWidget {
    Q_OBJECT
public:
    using ChineseParagraph = std::function<QString(const QString &content, const QString &translation, int index)>;

    ArticleParagraphWidget(QString paragraph, int index, Article article, bool isTablet,
        ReadingDetailController *controller, ChineseParagraph getChineseParagraph, QWidget *parent = nullptr);

    /// A–Z, a–z, 0–9, "_" and U+0400–U+04FF.
    static bool isWordChar(QChar c);
    /// The paragraph cut into word and gap runs, in text order; empty runs are left out.
    static QList<ParagraphRun> splitRuns(const QString &text);

    int index() const { return m_index; }
    bool isHighlighted() const;
    /// Whether the translation box shows, and its text.
    bool translationShown() const;
    QString translationText() const;
    /// The labels of the four buttons, in order.
    QStringList buttonLabels() const;
    /// Simulates a tap on the word at `wordIndex` (what a click on its link does).
    void tapWord(int wordIndex);
    QLabel *textLabel() const { return m_text; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void rebuild();
    void rebuildButtons();
    QString richText() const;

    QString m_paragraph;
    int m_index;
    Article m_article;
    bool m_tablet;
    QPointer<ReadingDetailController> m_controller;
    ChineseParagraph m_getChinese;
    QLabel *m_text = nullptr;
    QLabel *m_translation = nullptr;
    QWidget *m_buttons = nullptr;
    QList<QWidget *> m_buttonWidgets;
};
