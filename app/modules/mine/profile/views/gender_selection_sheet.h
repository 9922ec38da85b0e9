#pragma once

#include <QPointer>
#include <QWidget>

class ProfileEditController;
class QLineEdit;
class QScrollArea;
class QStackedWidget;

/// The bottom sheet "选择性别": a search box and the options grouped by category, two columns of
/// tiles per category; the selected code's tile is highlighted. It shows whatever the controller's
/// grouped options hold and follows them as searches refill them. A tile selects its code and
/// asks to close.
class GenderSelectionSheet : public QWidget {
    Q_OBJECT
public:
    explicit GenderSelectionSheet(ProfileEditController *controller, QWidget *parent = nullptr);

    QLineEdit *searchBox() const { return m_search; }
    /// The option tiles shown now, in order.
    QList<QWidget *> tiles() const;
    /// Whether the empty state "未找到相关选项" is shown.
    bool showsEmptyState() const;

    /// Presents the sheet on the main window's modal layer (75% of its height).
    static void present(ProfileEditController *controller);

Q_SIGNALS:
    void closeRequested();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void rebuildOptions();

    QPointer<ProfileEditController> m_controller;
    QLineEdit *m_search = nullptr;
    QStackedWidget *m_states = nullptr;
    QWidget *m_loading = nullptr;
    QWidget *m_empty = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_list = nullptr;
};
