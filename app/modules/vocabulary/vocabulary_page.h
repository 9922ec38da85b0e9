#pragma once

#include "modules/vocabulary/widgets/vocabulary_page_sections.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class LearningModeTabs;
class QHBoxLayout;
class QStackedLayout;
class QVBoxLayout;
#include "widgets/unified_app_bar_button.h"
class VocabularyController;
#include "modules/vocabulary/widgets/vocabulary_guide_overlay.h"

/// The wordbooks tab: the mode switch and, for the current mode, the plan's book cards; or the
/// sign-in, loading, network-error or empty view. Everything it shows is read from the
/// learning plan controller; it rebuilds its parts when those values change.
class VocabularyPage : public QWidget {
    Q_OBJECT
public:
    static inline const QString guideCompletedKey = QStringLiteral("vocabulary_guide_completed");

    explicit VocabularyPage(QWidget *parent = nullptr);
    ~VocabularyPage() override;

    /// The delete confirmation of one book.
    void showDeleteConfirmDialog(QString wordbookId, QString title);

    // Anchors of the guide.
    QWidget *learningModeTabsKey() const { return m_tabsFrame; }
    QList<QWidget *> tabKeys() const;
    QWidget *addBookButtonKey() const { return m_addButton; }
    QWidget *settingsButtonKey() const { return m_settingsButton; }
    QWidget *bookCardKey() const { return m_bookCardKey; }

    QWidget *contentArea() const { return m_content; }
    LearningModeTabs *modeTabs() const { return m_modeTabs; }
    VocabularyGuideOverlay *guide() const { return m_guide; }
    bool showsGuide() const { return m_showGuide; }
    /// What the content area shows: "unlogin", "loading", "networkError", "empty" or "books".
    QString contentState() const { return m_state; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildFrame();
    void rebuildTabs();
    void rebuildBody();
    QWidget *_buildContentArea();
    void _checkAndShowGuide();
    void showGuide();
    void placeGuide();
    bool signedIn() const;

    QPointer<VocabularyController> m_controller;
    QWidget *m_frame = nullptr;
    QWidget *m_tabsFrame = nullptr;
    QVBoxLayout *m_tabsLayout = nullptr;
    QHBoxLayout *m_tabsRow = nullptr;
    LearningModeTabs *m_modeTabs = nullptr;
    QVBoxLayout *m_bodyLayout = nullptr;
    QPointer<QWidget> m_content;
    UnifiedAppBarButton *m_addButton = nullptr;
    UnifiedAppBarButton *m_settingsButton = nullptr;
    UnifiedAppBarButton *m_refreshButton = nullptr;
    VocabularyAnchor m_bookCardKey;
    VocabularyScrollMemory m_scrollController;
    QPointer<VocabularyGuideOverlay> m_guide;
    bool m_showGuide = false;
    QString m_state;
    int m_sizeClass = -1;
};
