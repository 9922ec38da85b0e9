#pragma once

#include "design/icon_name.h"
#include "modules/vocabulary/models/learning_progress.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QPushButton;

/// Why a learning run shows nothing to study.
enum class EmptyStateType { completed, noContent, noReview };

/// The body a learning mode shows instead of its exercises when a run has nothing to show. It
/// keeps no data; every button calls back into its creator. The texts, icon and buttons follow
/// `type` wherever the creator passes nothing.
class LearningEmptyState : public QWidget {
    Q_OBJECT
public:
    struct Params {
        EmptyStateType type = EmptyStateType::noContent;
        bool isReview = false;
        std::function<void()> onBack;
        std::optional<QString> title;
        std::optional<QString> subtitle;
        std::optional<IconName> icon;
        QList<QColor> colors;
        std::optional<QString> primaryButtonText;
        std::optional<IconName> primaryButtonIcon;
        std::function<void()> onAdjustTarget;
        bool showAppBar = false;
        std::optional<QString> appBarTitle;
    };

    /// A mode's own title and subtitle for each reason a run has nothing to show.
    struct ReasonTexts {
        struct Pair {
            QString title;
            QString subtitle;
        };
        Pair goalReached, noReview, noContent, failed;
    };
    /// The type, icon and buttons every mode gives `reason`, with the mode's own `texts`: a reached
    /// daily goal offers "先去复习" and the way to the study settings. Back, colours and the app
    /// bar stay the caller's.
    static Params forReason(LearningEmptyReason reason, const ReasonTexts &texts);

    explicit LearningEmptyState(Params params, QWidget *parent = nullptr);

    const Params &params() const { return m_params; }

    // What the view shows, as the defaults resolve.
    QString titleText() const;
    QString subtitleText() const { return _getSubtitle(); }
    QString appBarTitleText() const;
    IconName tileIcon() const;
    QColor tileColour() const;
    IconName appBarIcon() const;
    /// The buttons top to bottom (primary, adjust target, return, as shown).
    QList<QPushButton *> buttons() const { return m_buttons; }

    // The defaults of each type.
    static QString defaultTitle(EmptyStateType type);
    static QString defaultSubtitle(EmptyStateType type, bool isReview);
    static QString defaultAppBarTitle(EmptyStateType type);
    static IconName defaultIcon(EmptyStateType type);
    static QColor defaultColour(EmptyStateType type);

private:
    QWidget *_buildAppBar();
    QWidget *_buildIcon();
    QString _getSubtitle() const;
    QWidget *_buildActions();
    QPushButton *_buildPrimaryButton();
    QPushButton *_buildAdjustTargetButton();
    QPushButton *_buildReturnButton();

    Params m_params;
    QList<QPushButton *> m_buttons;
};
