#pragma once

#include <QPointer>
#include <QWidget>

#include <QCoroTask>

class QLabel;
class QStackedLayout;

/// The page of "/404", shown for any location outside the route table. A location that is a link
/// in the application's schemes is handed to the deep-link service after the first frame, under a
/// short redirecting view; the not-found view comes back when the service fails on it.
class NotFoundPage : public QWidget {
    Q_OBJECT
public:
    /// A redirect that no navigation ended by then gives way to the not-found view.
    static constexpr qint64 redirectLimitMs = 3000;

    /// `routeName` is the location that could not be found.
    explicit NotFoundPage(QString routeName, QWidget *parent = nullptr);

    bool isHandlingDeepLink() const { return m_handlingDeepLink; }
    bool showsNotFoundView() const;
    QString routeName() const { return m_routeName; }

    /// Back when there is a page beneath, else "/home" as the only page.
    static void goBack();
    static void goHome();

private:
    QWidget *buildRedirectView();
    QWidget *buildNotFoundView();
    void restyle();
    void afterFirstFrame();
    QCoro::Task<> handOver(QString link);
    void setState(bool handling, bool notFoundWanted);

    QString m_routeName;
    bool m_handlingDeepLink = false;
    bool m_showNotFoundView = true;
    QStackedLayout *m_views = nullptr;
    QWidget *m_redirectView = nullptr;
    QWidget *m_notFoundView = nullptr;
    QLabel *m_icon = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_message = nullptr;
    QLabel *m_redirectText = nullptr;
};
