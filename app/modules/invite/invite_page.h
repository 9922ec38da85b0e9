#pragma once

#include "modules/invite/invite_models.h"

#include <QWidget>

class InviteController;
class QScrollArea;
class QVBoxLayout;

/// "邀请好友": the offer, the user's code (a tap copies it), the two counters and the paged list
/// of invited people with the reward filter. Two columns when the page is wider than 600 and
/// wider than tall, one otherwise.
class InvitePage : public QWidget {
    Q_OBJECT
public:
    explicit InvitePage(QWidget *parent = nullptr);

    bool isLandscape() const { return m_landscape; }
    static bool landscapeFor(QSize size) { return size.width() > 600 && size.width() > size.height(); }
    static QString avatarLetter(const InviteRecord &record);
    static QString rewardText(const InviteRecord &record);
    QScrollArea *scrollArea() const { return m_scroll; }
    void _showRulesDialog();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();
    QWidget *_buildHeroCard();
    QWidget *_buildInviteCodeArea();
    QWidget *_buildStatsArea();
    QWidget *_buildFilterHeader();
    QWidget *_buildRecords();
    QWidget *_buildRecordItem(const InviteRecord &record);
    QWidget *_buildEmptyState();
    QWidget *_buildLoadMoreButton();

    InviteController *m_controller = nullptr;
    QVBoxLayout *m_body = nullptr;
    QScrollArea *m_scroll = nullptr;
    bool m_landscape = false;
    bool m_dark = false;
};
