#pragma once

#include "design/icon_name.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QVariantAnimation;
class QLabel;
class VocabularyGuideTip;

/// One step of the first-run guide.
struct GuideStep {
    QString title;
    QString description;
    QString targetKey; ///< "learningModeTabs", "bookCard", "addBookButton" or "settingsButton"
    std::optional<int> tabIndex;
};

/// The wordbooks tab's first-run guide: dims the page, cuts a hole around one control at a time
/// and explains it in a frosted tip card at the bottom, over seven steps. The whole mask is one
/// tap target that advances; finishing or skipping stores "vocabulary_guide_completed".
class VocabularyGuideOverlay : public QWidget {
    Q_OBJECT
public:
    struct Keys {
        QPointer<QWidget> learningModeTabsKey;
        QList<QPointer<QWidget>> tabKeys;
        QPointer<QWidget> bookCardKey;
        QPointer<QWidget> addBookButtonKey;
        QPointer<QWidget> settingsButtonKey;
    };
    using KeysProvider = std::function<Keys()>;
    static constexpr int slideMs = 300;

    VocabularyGuideOverlay(KeysProvider keys, std::function<void()> onComplete, QWidget *parent);
    ~VocabularyGuideOverlay() override;

    static const QList<GuideStep> &steps();
    /// The tip icon of a step: the mode tab's icon, a gear for the settings, else a plus.
    static IconName tipIcon(const GuideStep &step);
    /// Hole margin, tip card maximum width (0: none) and side margin for a window width.
    static int _getHighlightPadding(int width);
    static int tipMaxWidth(int width);
    static int tipSideMargin(int width);
    static bool _isDesktop(int width) { return width >= 1200; }
    static bool _isTablet(int width) { return width >= 600 && width < 1200; }
    /// The rectangle of mode tab `tabIndex` computed from the tab card's.
    static QRect computedTabRect(const QRect &card, int tabIndex);

    int currentStep() const { return _currentStep; }
    std::optional<QRect> highlight() const;
    QWidget *tipCard() const;
    void _nextStep();
    void _skipGuide();
    void _updateHighlightPosition();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void _completeGuide();
    void _buildFloatingTip();
    void placeTip();
    void grabBackdrop(const QRect &area);
    void slide(bool in, std::function<void()> then);
    void measureSoon();

    KeysProvider m_keys;
    std::function<void()> m_onComplete;
    int _currentStep = 0;
    std::optional<QPoint> _highlightPosition;
    std::optional<QSize> _highlightSize;
    QVariantAnimation *_slideController = nullptr;
    qreal _slideAnimation = 1; ///< 0: one card height below its place, 1: in place
    VocabularyGuideTip *m_tip = nullptr;
    bool m_completing = false;
    bool m_refreshBackdrop = true;
};
