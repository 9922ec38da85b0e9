#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class QScrollArea;
class QVBoxLayout;
class PronunciationTabBar;
class WordPronunciationController;

/// Users' recordings of one word: "用户发音" (everybody's) and "我的发音" (the user's own, with
/// recording and deleting). All state lives in the one WordPronunciationController; the tab draws
/// it and forwards taps. Given another word id it shows that word (from the cache within 5 min).
class WordPronunciationTab : public QWidget {
    Q_OBJECT
public:
    WordPronunciationTab(QString wordId, QString word, QWidget *parent = nullptr);
    ~WordPronunciationTab() override;

    QString wordId() const { return m_wordId; }
    QString word() const { return m_word; }
    /// The update step: a different word id loads that word's lists.
    void setWord(QString wordId, QString word);

    /// What the content shows now: "loading", "login", "list" or "empty".
    QString contentState() const { return m_contentState; }
    PronunciationTabBar *tabBar() const { return m_tabBar; }
    QWidget *content() const { return m_content; }
    /// Whether the list ends with the row that fetches the next page.
    bool hasTrailingRow() const { return m_trailing != nullptr; }

    /// The upload button's flow: the controller's check, then the recording dialog.
    void startUploadFlow();
    /// The confirmation before a recording of the own list is deleted.
    void confirmDelete(qint64 pronunciationId);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void _initPronunciationsIfNeeded(const QString &wordId);
    WordPronunciationController *controller();
    void bindController();
    void rebuild();
    void maybeLoadMore();
    bool isDark() const;

    QString m_wordId;
    QString m_word;
    std::optional<QString> _initializedWordId;
    int _lastTabIndex = 0;
    QPointer<WordPronunciationController> m_controller;
    PronunciationTabBar *m_tabBar = nullptr;
    QScrollArea *m_area = nullptr;
    QWidget *m_content = nullptr;
    QWidget *m_trailing = nullptr;
    QString m_contentState;
    bool m_dark = false;
};
