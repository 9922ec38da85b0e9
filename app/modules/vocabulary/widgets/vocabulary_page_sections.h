#pragma once

#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class VocabularyController;

/// Where the first book card is, for the guide (the page's `bookCardKey`).
using VocabularyAnchor = QPointer<QWidget>;
/// Scroll positions of the mode views, by their remembered-position key.
using VocabularyScrollMemory = QHash<QString, int>;

/// Builders of the tab's mode views and its books section.
class VocabularyPageSections {
public:
    using OnDelete = std::function<void(QString wordbookId, QString title)>;
    using OnStart = std::function<void(QString wordbookId, bool isReviewMode)>;

    static QWidget *buildTraditionalModeView(QWidget *context, VocabularyController &controller,
        VocabularyAnchor &bookCardKey, OnDelete onDelete, VocabularyScrollMemory &scrollController);
    static QWidget *buildFlashcardModeView(QWidget *context, VocabularyController &controller,
        VocabularyAnchor &bookCardKey, bool isSentenceMode, OnDelete onDelete,
        VocabularyScrollMemory &scrollController);
    static QWidget *buildProgressiveModeView(QWidget *context, VocabularyController &controller,
        VocabularyAnchor &bookCardKey, OnDelete onDelete, VocabularyScrollMemory &scrollController);
    /// One card per record with a wordbook, in list order; the first card becomes `bookCardKey`.
    static QWidget *buildUserBooksSection(VocabularyController &controller, VocabularyAnchor &bookCardKey,
        OnDelete onDelete, OnStart startLearning, OnStart startReview);
    /// Under 800 wide the bottom inset plus 64 plus 20 (the floating bar), else 20.
    static int _calculateBottomPadding(int windowWidth, int bottomInset = 0);
    /// At most 1000 wide from 1200, 800 from 600, else unlimited.
    static int maxContentWidth(int windowWidth);

private:
    static QWidget *buildModeView(QWidget *context, VocabularyController &controller, VocabularyAnchor &bookCardKey,
        OnDelete onDelete, OnStart start, const QString &scrollKey, VocabularyScrollMemory &scrollController);
};
