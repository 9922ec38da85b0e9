#pragma once

#include "modules/study_plan/today_word_dto.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

class QVBoxLayout;
class QLabel;
class QScrollArea;
class VocabularyPanel;
class UnifiedAppBar;

/// One word of the preview: the word and its pronunciation, a covered meaning that a tap
/// uncovers (and speaks), and the favourite, recordings and lookup buttons.
class DailyWordItem : public QWidget {
    Q_OBJECT
public:
    static inline const QString wordType = QStringLiteral("reroror_word");

    DailyWordItem(TodayWordDto word, bool isDark, QWidget *parent = nullptr);

    const TodayWordDto &word() const { return m_word; }
    bool isRevealed() const { return _isRevealed; }
    bool isFavorite() const { return _isFavorite; }
    bool isFavoriteBusy() const { return _isFavoriteBusy; }

    void toggleReveal();
    QCoro::Task<> _toggleFavorite();
    void _openDictionary();
    void _openPronunciationDrawer();

private:
    QCoro::Task<> _checkFavoriteStatus();
    QCoro::Task<> _playPronunciation();
    void restyle();

    TodayWordDto m_word;
    bool m_dark;
    bool _isRevealed = false;
    bool _isFavorite = false;
    bool _isFavoriteBusy = false;
    QWidget *m_meaning = nullptr;
    QWidget *m_cover = nullptr;
    QWidget *m_heart = nullptr;
};

/// Today's words before a run, ten at a time. "开始学习" on the last group and "跳过预览" at any
/// time run the start callback; leaving by back starts nothing.
class DailyLearningPreviewPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int groupSize = 10;

    DailyLearningPreviewPage(
        QList<TodayWordDto> words, std::function<void()> onStartLearning, QWidget *parent = nullptr);

    int currentPage() const { return _currentPage; }
    int _totalPages() const;
    QList<TodayWordDto> _currentWords() const;
    QString titleText() const;
    QString mainButtonText() const;
    bool showsPreviousButton() const;
    QList<DailyWordItem *> rows() const;

    void _nextPage();
    void _previousPage();
    void skip();
    void _showFAQDialog();

    /// The FAQ entries (question, answer) in order.
    static const QList<QPair<QString, QString>> &faq();

private:
    void rebuild();
    QCoro::Task<> _preloadAudioInBackground();

    QList<TodayWordDto> m_words;
    std::function<void()> m_onStartLearning;
    int _currentPage = 0;
    UnifiedAppBar *m_bar = nullptr;
    QVBoxLayout *m_layout = nullptr;
    QPointer<QWidget> m_body;
};
