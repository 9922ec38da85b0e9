#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

class AppBackground;
class QScrollArea;
class QVBoxLayout;
class SettingCategoryItem;
class StudySettingsController;
class StudySettingsTabBar;

/// The screen of "/study-settings": the study settings in three categories, with a tab bar on
/// phones (under 600 px) and a category column on wide windows. The layout class is chosen when
/// the screen is built; the desktop widening of the wide layout follows the window while open,
/// and so does its column count: where the category column and the list do not both fit, the
/// wide layout shows the tab bar above one column instead.
/// It keeps no state: the selected category and every value live in the registered
/// StudySettingsController, looked up whenever the screen needs it.
class StudySettingsPage : public QWidget {
    Q_OBJECT
public:
    explicit StudySettingsPage(QWidget *parent = nullptr);

    static StudySettingsController *controller();

    bool isWideLayout() const { return m_wide; }
    /// 1 (tab bar above the list) or 2 (category column beside it).
    int columnCount() const { return m_twoColumns ? 2 : 1; }
    /// Every layout has one; the wide layout hides it while it shows two columns.
    StudySettingsTabBar *tabBar() const { return m_tabBar; }
    /// Wide layout only.
    const QList<SettingCategoryItem *> &categoryItems() const { return m_categoryItems; }
    QWidget *categoryColumn() const { return m_column; }
    /// The centred frame of the wide layout.
    QWidget *frame() const { return m_frame; }
    /// The content of the selected category.
    QWidget *content() const { return m_content; }
    QScrollArea *scrollArea() const { return m_scroll; }

    /// Builds the content of the selected category again (the index or the theme changed).
    void rebuildContent();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    friend class StudySettingsPageLayout;

    void applyWidthClass();
    void applyColumns();

    bool m_wide = false;
    bool m_twoColumns = false;
    AppBackground *m_background = nullptr;
    QVBoxLayout *m_frameLayout = nullptr;
    StudySettingsTabBar *m_tabBar = nullptr;
    QList<SettingCategoryItem *> m_categoryItems;
    QWidget *m_column = nullptr;
    QWidget *m_frame = nullptr;
    QScrollArea *m_scroll = nullptr;
    QPointer<QWidget> m_content;
    int m_shownIndex = -1;
};
