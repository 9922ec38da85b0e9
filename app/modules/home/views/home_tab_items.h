#pragma once


#include "design/app_icon.h"
#include <QList>
#include <QString>

/// One tab of the home shell as its bars show it.
struct HomeTabItem {
    QString label;
    IconName glyph;
};

/// The five tabs in index order: 首页, 阅读, 词书, 词典, 我的.
const QList<HomeTabItem> &homeTabItems();
