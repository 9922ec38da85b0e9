#pragma once

#include <QPointer>
#include <QWidget>

class QStackedWidget;

namespace fw {

class ModalLayer;
class Navigator;
class ToastLayer;

/// The main window: four layers that always fill it, bottom to top: the route host (the
/// navigator's pages), the effects layer (transparent to the mouse; seasonal effects paint
/// there), the modal layer (dialogs, bottom sheets) and the toast layer.
///
/// Back input (Esc, Alt+Left, the mouse back button) is caught by an event filter rather than
/// shortcuts, which never fire in a window that is not active: it dismisses the top overlay when
/// one is open, else hands it to the current page's back guard (framework/back_guard.h) when the
/// page set one, else goes back in the attached navigator.
class AppWindow : public QWidget {
    Q_OBJECT
public:
    explicit AppWindow(QWidget *parent = nullptr);
    ~AppWindow() override;

    /// The main window (the first one alive), or null.
    static AppWindow *current();

    QStackedWidget *routeHost() const { return m_routeHost; }
    QWidget *effectsLayer() const { return m_effects; }
    ModalLayer *modalLayer() const { return m_modal; }
    ToastLayer *toastLayer() const { return m_toasts; }

    /// Hosts `navigator`'s pages in the route host and sends back input to it.
    void attachNavigator(Navigator *navigator);
    Navigator *navigator() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool isBackInput(QEvent *event) const;
    void layoutLayers();

    QStackedWidget *m_routeHost = nullptr;
    QWidget *m_effects = nullptr;
    ModalLayer *m_modal = nullptr;
    ToastLayer *m_toasts = nullptr;
    QPointer<Navigator> m_navigator;
};

} // namespace fw
