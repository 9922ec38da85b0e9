/*
 * Assembles one wordbook's card from the parts made by VocabularyBookCardBuilders and handles
 * opening the book. Cover and info share one tap handler, while the remove, start and review taps
 * go to the caller's callbacks. The view is built once in the constructor, so new progress needs a
 * new card.
 */
#include "modules/vocabulary/widgets/vocabulary_book_card.h"

#include "config/routes.h"
#include "design/design_tokens.h"
#include "framework/async.h"
#include "framework/navigator.h"
#include "modules/vocabulary/widgets/vocabulary_book_card_builders.h"
#include "utils/log_utils.h"
#include "utils/toast_utils.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

// The wordbook parameter is moved into m_wordbook, so the body must read the member. Without
// progress, onStartLearning and onReview are dropped with the parameters.
VocabularyBookCard::VocabularyBookCard(Wordbook wordbook, std::optional<LearningProgress> progress,
    std::function<void()> onRemove, std::function<void()> onStartLearning, std::function<void()> onReview,
    QWidget *parent)
    : VocabularyPanel(parent), m_wordbook(std::move(wordbook))
{
    setObjectName(QStringLiteral("VocabularyBookCard"));
    QVBoxLayout *column = vocabularyCardColumn(this);
    auto *top = new QHBoxLayout;
    top->setSpacing(14);
    top->addWidget(VocabularyBookCardBuilders::buildBookIcon(m_wordbook, [this] { _onBookTap(); }), 0, Qt::AlignTop);
    // The info is wrapped in a panel so that its whole area, gaps included, takes the tap.
    auto *info = new VocabularyPanel;
    auto *infoLayout = new QVBoxLayout(info);
    infoLayout->setContentsMargins(0, 0, 0, 0);
    infoLayout->addWidget(VocabularyBookCardBuilders::buildBookInfo(m_wordbook));
    info->setOnTap([this] { _onBookTap(); });
    top->addWidget(info, 1);
    top->addWidget(VocabularyBookCardBuilders::buildRemoveButton(std::move(onRemove)), 0, Qt::AlignTop);
    column->addLayout(top);
    if (progress) {
        column->addWidget(VocabularyBookCardBuilders::buildProgressSection(m_wordbook, *progress));
        column->addWidget(VocabularyBookCardBuilders::buildActionButtons(
            m_wordbook, std::move(onStartLearning), std::move(onReview), *progress));
    }
}

void VocabularyBookCard::_onBookTap()
{
    // value_or folds an absent id into the empty one, so a single test covers both.
    const QString id = m_wordbook.wordbookId.value_or(QString());
    if (id.isEmpty()) {
        ToastUtils::showError(QStringLiteral("词书ID无效"));
        return;
    }
    LogUtils::printLog(QStringLiteral("VocabularyBookCard"),
        QStringLiteral("点击词书: ") + m_wordbook.title.value_or(QString()) + QStringLiteral(", ID: ") + id);
    fw::fireAndForget(
        fw::Navigator::instance().toNamed(Routes::wordbookWords, QVariantMap{ { QStringLiteral("wordbookId"), id } }),
        QStringLiteral("VocabularyBookCard.open"));
}
