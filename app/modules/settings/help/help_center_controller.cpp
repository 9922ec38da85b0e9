/*
 * Holds the help centre's content and opens its links. The link values are read from
 * ContactSettings at construction, while the question list is published when onInit runs. Until
 * then `faqs` is empty, so a view has to listen to it instead of reading it once. The three open
 * methods pass a link and a page title to one shared helper.
 */
#include "modules/settings/help/help_center_controller.h"

#include "config/contact_settings.h"
#include "framework/async.h"
#include "modules/webview/web_view_page.h"
#include "utils/page_animation_utils.h"

namespace {

void helpCenterControllerOpenWebPage(const QString &url, const QString &title)
{
    // Nothing here waits for the navigation, so the tap handler returns while the page is still
    // sliding in.
    fw::fireAndForget(PageAnimationUtils::navigateWithSlide(new WebViewPage(url, title)),
                      QStringLiteral("HelpCenterController.openWebPage"));
}

} // namespace

// The four strings are const and can be set only here; a later change in ContactSettings doesn't
// reach a controller that already exists.
HelpCenterController::HelpCenterController(QObject *parent)
    : fw::Controller(parent), xiaohongshuUrl(ContactSettings::xiaohongshuUrl()), qqGroupUrl(ContactSettings::qqGroupUrl()),
      douyinUrl(ContactSettings::douyinUrl()), supportEmail(ContactSettings::supportEmail())
{
}

void HelpCenterController::onInit()
{
    fw::Controller::onInit();
    _loadFaqs();
}

void HelpCenterController::_loadFaqs()
{
    faqs.set(builtInFaqs(supportEmail));
}

void HelpCenterController::openXiaohongshu()
{
    helpCenterControllerOpenWebPage(xiaohongshuUrl, QStringLiteral("小红书"));
}

void HelpCenterController::openDouyin()
{
    helpCenterControllerOpenWebPage(douyinUrl, QStringLiteral("抖音"));
}

void HelpCenterController::openQQGroup()
{
    helpCenterControllerOpenWebPage(qqGroupUrl, QStringLiteral("QQ群"));
}

// HelpCenterPage remembers open tiles by their question text, so keep each question unique: two
// equal ones would reopen together after a rebuild.
QList<HelpFaqItem> HelpCenterController::builtInFaqs(const QString &supportEmail)
{
    // The answer is taken as a QString because the last entry joins its text with the address at
    // run time.
    auto item = [](const char *q, const QString &a) { return HelpFaqItem{QString::fromUtf8(q), a}; };
    auto text = [](const char *a) { return QString::fromUtf8(a); };
    return {
        item("如何登录和注册？", text("在登录页使用邮箱和密码进行登录。若未注册，首次输入邮箱和密码后会自动创建账号。")),
        item("有哪些学习模式？", text("Zorvik提供三种学习模式：\n1. 传统学习模式：经典的四选一测试\n2. 单词闪卡：通过翻卡片学习单词和句子\n"
                                      "3. 渐进式学习：包含单词预览、四选一、拼写、对对碰等多个阶段的综合学习")),
        item("如何设置每日学习目标？", text("进入\"个人中心-学习统计\"，点击\"学习目标设置\"，可选择每日学习10、20、30、50、70或90个单词。")),
        item("单词发音怎么切换？", text("应用支持云端TTS和本地TTS等多种发音引擎。可以在学习设置页面切换发音引擎，学习过程中点击发音按钮播放单词和例句的读音。")),
        item("觉得单词发音不准确或语速太快？", text("您可以在\"个人中心-设置-学习设置\"中调整发音引擎（推荐使用云端TTS获得更好效果）和朗读语速。")),
        item("如何查看学习进度？", text("在\"我的学习计划\"页面可以看到所有词书的学习进度、已学单词数和进度百分比。也可以在\"学习统计\"中查看详细的学习数据。")),
        item("什么是复习模式？", text("复习模式基于艾宾浩斯遗忘曲线，系统会在单词学习后的特定时间节点（1小时、12小时、1天、2天、4天、7天、15天）提醒你复习，帮助巩固记忆。")),
        item("如何使用词典功能？", text("在底部导航栏点击\"词典\"，输入俄语单词或中文词汇进行查询。词典支持智能联想、单词收藏、重音标注等功能。")),
        item("如何收藏单词？", text("在学习过程中或词典查询时，点击单词详情页右上角的星标按钮即可收藏。收藏的单词可以在\"我的收藏\"中查看和管理。")),
        item("阅读功能如何使用？", text("在\"阅读\"页面可以浏览俄语文章，点击文章中的单词可以查看翻译和发音，帮助你在语境中学习单词。")),
        item("如何切换暗黑模式？", text("进入\"个人中心-设置\"，在\"主题设置\"中可以选择亮色模式、暗黑模式或跟随系统。")),
        item("学习进度会同步吗？", text("登录账号后，学习进度、收藏单词等数据会自动同步到云端。更换设备登录同一账号即可恢复数据。")),
        item("无法播放单词发音？", text("请检查网络连接和系统音量设置。如仍无法播放，尝试退出应用重新进入。")),
        item("内容加载缓慢怎么办？", text("可能是网络较慢导致，建议切换到稳定的网络环境。应用会缓存已学习的内容，下次访问会更快。")),
        item("如何提交意见反馈？", text("在\"帮助中心\"点击\"提交反馈\"按钮，填写问题描述并提交。你可以在\"反馈进度\"中查看处理状态和管理员回复。")),
        item("如何联系客服？", text("发送邮件至 ") + supportEmail + text("，我们会尽快回复。也可以加入QQ群或关注小红书、抖音、B站主页获取最新信息。")),
    };
}
