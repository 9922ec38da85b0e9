#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

#include <memory>

class QEvent;
class TitleBarTheme;

/// A reusable top-level window: created hidden at a size scaled to the DPI of the screen nearest
/// its origin, its events routed to a virtual handler, one embedded child that always fills it,
/// the title-bar theme of the desktop, and a teardown that releases the content before the
/// window. (A Windows build would base this on its own native window class.)
class TopLevelWindow : public QObject {
    Q_OBJECT
public:
    TopLevelWindow();
    ~TopLevelWindow() override;

    /// Creates the window hidden; true when it exists and `OnOpened` succeeded.
    bool Open(const QString &title, QPoint origin, QSize size);
    /// Shows the window in its normal state; true when it was visible before.
    bool ShowNormal();
    /// Runs `OnClosing`, then destroys the window if there is one.
    void Teardown();
    /// The client area in the window's own coordinates; empty without a window.
    QRect ClientRect() const;
    /// Makes `child` the window's content, filling the client area, with the focus.
    void EmbedView(QWidget *child);
    void SetQuitWhenClosed(bool quitWhenClosed);

    /// Closes the window as its close button does (signals take this way too).
    void RequestClose();
    /// Used by `Open` on every new window and again whenever the desktop's scheme changes.
    void setTitleBarTheme(TitleBarTheme *theme);

    QWidget *window() const { return m_window.get(); }
    QWidget *content() const { return m_content; }

    /// The DPI of `screen` in device pixels per inch (96 at a scale of 1).
    static double screenDpi(const class QScreen *screen);

protected:
    /// Every event of the window first; true when consumed.
    virtual bool HandleMessage(QEvent *event);
    /// After the window exists (hidden); false makes `Open` fail. The base returns true.
    virtual bool OnOpened();
    /// First step of `Teardown`; the base does nothing.
    virtual void OnClosing();

private:
    class Surface;
    friend class Surface;
    void onWindowDestroyed();

    bool m_quitWhenClosed = false;
    std::unique_ptr<QWidget> m_window;
    QPointer<QWidget> m_content;
    QPointer<TitleBarTheme> m_theme;
    bool m_destroyQueued = false;
};
