/*
 * Holds the option texts of the deletion questionnaire and turns a filled-in set of answers into
 * the plain text of the deletion request. The answers store positions in these lists, and the
 * report looks the texts up again by those positions. Sections follow a fixed order; some are left
 * out when the user gave nothing, others appear with a text that says nothing was chosen.
 */
#include "modules/mine/delete/delete_account_answers.h"

namespace {

QStringList utf8List(std::initializer_list<const char *> items)
{
    QStringList out;
    for (const char *item : items)
        out << QString::fromUtf8(item);
    return out;
}

// Maps a single choice to its text. The default of -1, like an index past the end, yields the "not
// chosen" text instead of an out-of-range read.
QString chosen(const QStringList &options, int index)
{
    if (index < 0 || index >= options.size())
        return QStringLiteral("未选择");
    return options.at(index);
}

// Joins the texts in the order of `ticked`, not of the list: {3, 0} on the feature options puts
// 发音练习 before 单词学习. An index outside the list is skipped.
QString joined(const QStringList &options, const QList<int> &ticked)
{
    QStringList texts;
    for (int index : ticked) {
        if (index >= 0 && index < options.size())
            texts << options.at(index);
    }
    return texts.join(QStringLiteral("、"));
}

} // namespace

const QStringList &DeleteAccountAnswers::mainReasons()
{
    // Built on the first call and shared afterwards, so the returned reference stays valid. An
    // answer is a position in this list, so a reordering changes what a given index means, here
    // and in the other lists.
    static const QStringList list = utf8List({"不再需要该账号/更换平台", "担心隐私/数据安全", "功能不符合预期/体验不佳",
                                              "内容质量不满意", "应用性能问题（卡顿、闪退等）", "其他原因"});
    return list;
}

const QStringList &DeleteAccountAnswers::detailedReasonOptions()
{
    static const QStringList list = utf8List({"功能太少，无法满足学习需求", "功能太复杂，使用困难", "界面设计不美观/不友好",
                                              "学习内容不够丰富", "学习内容质量不高", "发音不准确/语音质量差",
                                              "缺少我需要的功能（如：离线下载、学习计划等）", "广告太多/干扰学习",
                                              "应用经常卡顿/闪退", "加载速度慢", "担心个人信息泄露", "数据同步问题",
                                              "客服响应不及时", "其他问题"});
    return list;
}

const QStringList &DeleteAccountAnswers::usageDurations()
{
    static const QStringList list =
        utf8List({"不到1周", "1周 - 1个月", "1个月 - 3个月", "3个月 - 6个月", "6个月 - 1年", "1年以上"});
    return list;
}

const QStringList &DeleteAccountAnswers::featureOptions()
{
    static const QStringList list = utf8List(
        {"单词学习", "阅读功能", "听力训练", "发音练习", "语法学习", "词典功能", "学习计划", "进度统计", "用户界面", "其他"});
    return list;
}

const QStringList &DeleteAccountAnswers::contactedSupportOptions()
{
    static const QStringList list = utf8List(
        {"是，但问题未解决", "是，问题已解决但仍有其他不满", "否，不知道如何联系", "否，认为联系客服也无法解决"});
    return list;
}

const QStringList &DeleteAccountAnswers::improvementOptions()
{
    static const QStringList list =
        utf8List({"愿意，可以接受改进后的邀请", "不确定，看改进情况", "不愿意，已决定不再使用"});
    return list;
}

void DeleteAccountAnswers::toggle(QList<int> &ticked, int index, bool on)
{
    // Removing first keeps an index from appearing twice. Ticking one that is already present
    // moves it to the end: {2, 5, 1} with 5 on becomes {2, 1, 5}.
    ticked.removeAll(index);
    if (on)
        ticked.append(index);
}

QString DeleteAccountReport::build(const DeleteAccountAnswers &a, const DeleteAccountReporter &r)
{
    QString out;
    // Called without text it writes an empty line, which is how the sections are separated.
    auto line = [&out](const QString &text = {}) { out += text + QLatin1Char('\n'); };
    line(QStringLiteral("【账号注销申请】"));
    line();
    line(QStringLiteral("【用户信息】"));
    line(QStringLiteral("用户ID：") + r.userId);
    // Email and nickname lines are dropped when empty, while the user ID line is written in either
    // case.
    if (!r.email.isEmpty())
        line(QStringLiteral("用户邮箱：") + r.email);
    if (!r.nickname.isEmpty())
        line(QStringLiteral("用户昵称：") + r.nickname);
    line();
    line(QStringLiteral("【注销主要原因】"));
    line(chosen(DeleteAccountAnswers::mainReasons(), a.mainReason));
    // The separating empty line is inside the condition, so a skipped section does not leave two
    // empty lines in a row. The other optional sections do the same.
    if (!a.detailedReasons.isEmpty()) {
        line();
        line(QStringLiteral("【详细原因】"));
        line(joined(DeleteAccountAnswers::detailedReasonOptions(), a.detailedReasons));
    }
    line();
    line(QStringLiteral("【使用时长】"));
    line(chosen(DeleteAccountAnswers::usageDurations(), a.usageDuration));
    if (!a.leastSatisfyingFeatures.isEmpty()) {
        line();
        line(QStringLiteral("【最不满意的功能】"));
        line(joined(DeleteAccountAnswers::featureOptions(), a.leastSatisfyingFeatures));
    }
    // A description of spaces or line breaks alone counts as empty; otherwise the trimmed text is
    // what goes into the report.
    if (const QString problem = a.problemDescription.trimmed(); !problem.isEmpty()) {
        line();
        line(QStringLiteral("【具体问题描述】"));
        line(problem);
    }
    line();
    line(QStringLiteral("【是否联系过客服】"));
    line(chosen(DeleteAccountAnswers::contactedSupportOptions(), a.contactedSupport));
    line();
    line(QStringLiteral("【是否愿意接受改进邀请】"));
    line(chosen(DeleteAccountAnswers::improvementOptions(), a.improvementInvitation));
    line();
    line(QStringLiteral("【满意度评分】"));
    // One decimal is always written, so a satisfaction of 3 appears as "3.0 / 5.0".
    line(QString::number(a.satisfaction, 'f', 1) + QStringLiteral(" / 5.0"));
    if (const QString other = a.otherFeedback.trimmed(); !other.isEmpty()) {
        line();
        line(QStringLiteral("【其他反馈】"));
        line(other);
    }
    line();
    line(QStringLiteral("【设备信息】"));
    line(QStringLiteral("设备型号：") + r.deviceModel);
    line(QStringLiteral("应用版本：") + r.appVersion);
    line(QStringLiteral("平台：") + r.platform);
    return out;
}
