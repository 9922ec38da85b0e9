#pragma once

#include "base/bean/reroror_word_dto.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <optional>

class QGraphicsOpacityEffect;
class QStackedLayout;
class SelectionBlend;
class WordbookWordsController;

/// Whether `word` holds a Cyrillic letter.
bool quickReviewIsRerororWord(const QString &word);
/// `tags` without level and difficulty tags (easy, medium, hard, 简单, 中等, 困难, level…, …级).
QStringList quickReviewVisibleTags(const QStringList &tags);

/// A face that hides its content until tapped; every tap flips it.
class QuickReviewHiddenView : public QWidget {
    Q_OBJECT
public:
    QuickReviewHiddenView(const QString &hint, qreal hintSize, QWidget *revealed, QWidget *parent = nullptr);
    bool revealed() const { return m_revealed; }
    /// Flips between the hint and what it hides; the two cross-fade over 200 ms.
    void toggle();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void _showFaces();

    QStackedLayout *m_faces;
    QWidget *m_hint = nullptr;
    QWidget *m_shown = nullptr;
    QGraphicsOpacityEffect *m_hintFade = nullptr;
    QGraphicsOpacityEffect *m_shownFade = nullptr;
    SelectionBlend *m_blend = nullptr;
    bool m_revealed = false;
};

/// The Chinese meaning hidden until tapped ("点击查看释义").
QuickReviewHiddenView *makeQuickReviewHiddenTranslation(const QString &translation, const std::optional<QString> &pos);
/// The example translation hidden until tapped ("点击查看翻译").
QuickReviewHiddenView *makeQuickReviewExampleTranslationToggle(const QString &translation);
/// The Reroror word hidden until tapped ("点击查看俄语单词").
QuickReviewHiddenView *makeQuickReviewHiddenRerororWidget(
    const QString &word, const std::optional<QString> &pronunciation, std::function<void(const QString &)> onWordTap);

/// One word page of the quick review: hero card, meaning, example, recordings and grammar, in the
/// controller's display mode.
class QuickReviewWordPage : public QWidget {
    Q_OBJECT
public:
    QuickReviewWordPage(RerororWordDto word, WordbookWordsController *controller, QWidget *parent = nullptr);
    const RerororWordDto &word() const { return m_word; }
    QList<QuickReviewHiddenView *> hiddenViews() const;

private:
    QWidget *_heroCard();
    QWidget *_translationSection();
    QWidget *_exampleSection();
    QWidget *_communitySection();
    QWidget *_grammarSection();

    RerororWordDto m_word;
    QPointer<WordbookWordsController> m_controller;
};
