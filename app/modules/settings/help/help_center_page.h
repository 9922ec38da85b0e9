#pragma once

#include <QPointer>
#include <QSet>
#include <QUrl>
#include <QWidget>

#include <functional>

class HelpCenterController;
class QAbstractButton;

/// The screen of "/help": self-service actions (feedback form and progress), the built-in
/// questions as expandable tiles, the community links and support mail, and the review-interval
/// explanation. Wide, landscape windows show two panes (3 : 2); others one column.
class HelpCenterPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int largeMinWidth = 600;
    static constexpr int columnMaxWidth = 800;

    /// Opens a link with the desktop; false when nothing could open it.
    using UrlOpener = std::function<bool(const QUrl &)>;

    explicit HelpCenterPage(QWidget *parent = nullptr);

    bool isTwoPane() const { return m_twoPane; }
    /// The side margin of the one-column layout in use.
    int columnMargin() const { return m_margin; }
    /// The question tiles, in order.
    QList<QAbstractButton *> faqTiles() const;
    QAbstractButton *feedbackAction() const { return m_feedbackAction; }
    QAbstractButton *progressAction() const { return m_progressAction; }

    /// Registers the feedback controller when none is, then pushes the page.
    static void _openFeedbackPage();
    static void _openFeedbackProgressPage();
    /// Opens "mailto:" the support address, or shows "无法打开邮箱应用".
    void _launchSupportEmail();

    /// Tests replace the desktop opener; empty restores it.
    static void setUrlOpener(UrlOpener opener);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();
    QWidget *buildIntro();
    QWidget *buildSelfService();
    QWidget *buildFaqs();
    QWidget *buildContacts();

    QPointer<HelpCenterController> m_controller;
    QWidget *m_host = nullptr;
    QPointer<QWidget> m_content;
    QAbstractButton *m_feedbackAction = nullptr;
    QAbstractButton *m_progressAction = nullptr;
    QList<QAbstractButton *> m_faqTiles;
    QSet<QString> m_openFaqs;
    bool m_twoPane = false;
    int m_margin = 20;
    bool m_built = false;
};
