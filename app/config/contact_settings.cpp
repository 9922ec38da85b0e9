/*
 * Looks up each contact value in the environment at every call and falls back to a compiled-in
 * default. Nothing is cached, so a changed variable shows at the next call. All getters but the
 * access code share one helper, which trims the override.
 */
#include "config/contact_settings.h"

namespace {

QString contactSettingsSetting(const char *variable, const char *fallback)
{
    // Unset, empty and blank variables all end up as an empty string here, so each of them selects
    // the fallback.
    const QString value = qEnvironmentVariable(variable).trimmed();
    // UTF-8 matters because the registration number's default holds Chinese characters, which a
    // Latin-1 conversion would garble.
    return value.isEmpty() ? QString::fromUtf8(fallback) : value;
}

} // namespace

QString ContactSettings::supportEmail()
{
    return contactSettingsSetting("ZORVIK_SUPPORT_EMAIL", "support@zorvik.app");
}

QString ContactSettings::xiaohongshuUrl()
{
    return contactSettingsSetting("ZORVIK_XIAOHONGSHU_URL", "https://www.xiaohongshu.com/user/profile/zorvik");
}

QString ContactSettings::douyinUrl()
{
    return contactSettingsSetting("ZORVIK_DOUYIN_URL", "https://www.douyin.com/user/zorvik");
}

QString ContactSettings::qqGroupUrl()
{
    return contactSettingsSetting("ZORVIK_QQ_GROUP_URL", "https://qm.qq.com/q/zorvik");
}

QString ContactSettings::customerServiceUrl()
{
    return contactSettingsSetting("ZORVIK_CUSTOMER_SERVICE_URL", "https://work.weixin.qq.com/kfid/zorvik");
}

QString ContactSettings::officialWebsiteUrl()
{
    return contactSettingsSetting("ZORVIK_OFFICIAL_WEBSITE_URL", "https://www.zorvik.app");
}

QString ContactSettings::beianNumber()
{
    return contactSettingsSetting("ZORVIK_BEIAN_NUMBER", "京ICP备2024000000号-1A");
}

QString ContactSettings::beianUrl()
{
    return contactSettingsSetting("ZORVIK_BEIAN_URL", "https://beian.miit.gov.cn/");
}

QString ContactSettings::developerAccessCode()
{
    // Not trimmed beyond the environment's own text: the code is compared exactly.
    const QString value = qEnvironmentVariable("ZORVIK_DEVELOPER_ACCESS_CODE");
    return value.isEmpty() ? QStringLiteral("739458") : value;
}
