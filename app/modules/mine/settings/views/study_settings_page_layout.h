#pragma once

#include <QColor>

class QWidget;
class StudySettingsController;
class StudySettingsPage;

/// The layouts of the study settings screen and the contents of its three categories.
class StudySettingsPageLayout {
    friend class StudySettingsPage;

public:
    /// Column and frame widths of the wide layout by width class.
    static int categoryColumnWidth(bool desktop) { return desktop ? 300 : 280; }
    static int frameMaxWidth(bool desktop) { return desktop ? 1200 : 1000; }
    /// Gap between the category column and the list, and the side margins of the layout.
    static constexpr int columnGap = 16;
    static constexpr int sideMargin = 16;
    /// The narrowest list the setting cards are readable in (the speech card's selectors).
    static constexpr int minListWidth = 440;
    /// The page width from which the category column and the list stand side by side.
    static int twoColumnMinWidth(bool desktop)
    {
        return 2 * sideMargin + categoryColumnWidth(desktop) + columnGap + minListWidth;
    }

private:
    static QWidget *_buildPhoneLayout(StudySettingsPage &page);
    static QWidget *_buildPhoneTabBar(StudySettingsPage &page);
    static QWidget *_buildTabletLayout(StudySettingsPage &page);
    static QWidget *_buildCategoryItem(StudySettingsPage &page, int index);
    /// The content of category `index`; nothing for an index outside 0..2.
    static QWidget *_getSettingWidget(StudySettingsPage &page, int index, bool wide);
    static QWidget *_buildMobileBasic();
    static QWidget *_buildMobileLearningFeatures(StudySettingsController &c);
    static QWidget *_buildMobileAdvanced(StudySettingsPage &page, bool wide);

    static QColor _getUnselectedTextColor(bool dark);
    static QColor _getCategoryTitleColor(bool dark);
    static QColor _getUnselectedIconColor(bool dark);
    static QColor _getUnselectedIconContainerColor(bool dark);
};
