#pragma once

#include <QString>

/// Deployment settings of the about page and the help centre: each has a compiled-in default and
/// an environment override, like the server addresses.
class ContactSettings {
public:
    /// "ZORVIK_SUPPORT_EMAIL".
    static QString supportEmail();
    /// "ZORVIK_XIAOHONGSHU_URL".
    static QString xiaohongshuUrl();
    /// "ZORVIK_DOUYIN_URL".
    static QString douyinUrl();
    /// "ZORVIK_QQ_GROUP_URL"; the help centre and the about page open the same link.
    static QString qqGroupUrl();
    /// "ZORVIK_CUSTOMER_SERVICE_URL".
    static QString customerServiceUrl();
    /// "ZORVIK_OFFICIAL_WEBSITE_URL".
    static QString officialWebsiteUrl();
    /// "ZORVIK_BEIAN_NUMBER".
    static QString beianNumber();
    /// "ZORVIK_BEIAN_URL".
    static QString beianUrl();
    /// The six-digit code of the hidden developer entry ("ZORVIK_DEVELOPER_ACCESS_CODE", default
    /// "739458"). Never logged or shown.
    static QString developerAccessCode();
};
