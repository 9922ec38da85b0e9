#pragma once

#include "design/icon_name.h"
#include "modules/book_resources/controllers/book_resource_detail_controller.h"

#include <QAbstractButton>
#include <QColor>
#include <QPointer>
#include <QWidget>

class BookResourceProgressBar;
class ProgressSpinner;
class QLabel;

/// A full-width rounded button of the download bar: filled, or outlined in its colour.
class BookResourceBarButton : public QAbstractButton {
    Q_OBJECT
public:
    BookResourceBarButton(IconName icon, const QString &text, QColor colour, bool outlined, QWidget *parent = nullptr);

    QSize sizeHint() const override { return { 240, 50 }; }
    void setColour(QColor colour);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    IconName m_icon;
    QColor m_colour;
    bool m_outlined;
};

/// The fixed bottom bar of the detail screen, one state at a time: the running download (bar,
/// status line, "取消下载"), the file check (a disabled button with a spinner), "阅读资源" and
/// "打开文件". Bound to the controller; its widgets are made once and updated in place.
class BookResourceDownloadButton : public QWidget {
    Q_OBJECT
public:
    enum class State { downloading, checking, download, open };

    explicit BookResourceDownloadButton(BookResourceDetailController *controller, QWidget *parent = nullptr);

    State state() const { return m_state; }
    /// The button of the current state (null while checking shows no action).
    QAbstractButton *actionButton() const;
    /// The status line under the bar; null outside the download state or while it is empty.
    QLabel *statusLabel() const;
    /// The bar's fill, 0 to 1.
    double shownProgress() const { return m_progress; }

private:
    void buildWidgets();
    void applyTheme();
    void refresh();

    QPointer<BookResourceDetailController> m_controller;
    State m_state = State::download;
    double m_progress = 0;
    BookResourceProgressBar *m_bar = nullptr;
    QLabel *m_statusLine = nullptr;
    BookResourceBarButton *m_cancel = nullptr;
    BookResourceBarButton *m_checking = nullptr;
    BookResourceBarButton *m_download = nullptr;
    BookResourceBarButton *m_open = nullptr;
};
