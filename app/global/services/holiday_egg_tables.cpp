// The holiday tables of HolidayEggService: the lunar festivals by year and the fixed dates.
#include "global/services/holiday_egg_service.h"

#include "design/palette.h"

using namespace std::chrono_literals;

namespace {

// The greeting arrives as a finished QString, unlike name and emoji, because the one for 31
// December is assembled from several pieces. Leaving out the alternatives gives an empty list.
HolidayInfo make(const char *name, const char *emoji, QRgb color, std::chrono::milliseconds duration,
                 HolidayEffectType effect, const QString &greeting, QStringList alternatives = {})
{
    return HolidayInfo{QString::fromUtf8(name), greeting, QString::fromUtf8(emoji), color, duration, effect,
                       std::move(alternatives)};
}

QStringList texts(std::initializer_list<const char *> list)
{
    QStringList out;
    for (const char *t : list)
        out << QString::fromUtf8(t);
    return out;
}

QString text(const char *t)
{
    return QString::fromUtf8(t);
}

// Stores the same info under each key. QHash::insert replaces an existing value, so when a key is
// repeated the later call wins. Keys are plain digits and hyphens, for which Latin-1 is enough.
void addAll(QHash<QString, HolidayInfo> &table, std::initializer_list<const char *> keys, const HolidayInfo &info)
{
    for (const char *key : keys)
        table.insert(QString::fromLatin1(key), info);
}

} // namespace

// Built anew on each call and keyed by full date, so a festival is found only in the years listed,
// 2025 to 2030. Adding a year means adding its dates here and, for 春节, 端午节, 七夕节 and 中秋节, their
// month-days to the placeholders of the fixed table.
QHash<QString, HolidayInfo> HolidayEggService::_getYearSpecificLunarHolidays()
{
    using E = HolidayEffectType;
    QHash<QString, HolidayInfo> t;
    // Two consecutive days per year carry this festival, such as 22 and 23 January 2025, hence
    // twelve keys for six years.
    addAll(t,
        { "2025-1-22", "2025-1-23", "2026-2-10", "2026-2-11", "2027-1-30", "2027-1-31", "2028-1-19", "2028-1-20",
            "2029-2-6", "2029-2-7", "2030-1-26", "2030-1-27" },
        make("小年", "🏮", Palette::cssRed, 5s, E::fireworks,
            text("🏮 小年快乐！辞灶迎春，扫尘祈福。在这个传统佳节，愿你的俄语学习如新春将至般充满期待与美好！"),
            texts({ "🏮 小年快乐！愿你的俄语学习如辞旧迎新般，扫除障碍，迎来新的进步与成长！",
                "🎊 小年到，年味浓！愿你在俄语的世界里，收获满满的喜悦与温暖！",
                "🎉 小年快乐！愿你的俄语学习如灶神祈福般，带来好运与惊喜！",
                "🎁 小年是春节的序曲，愿你的俄语学习也如新春般喜庆而美好！",
                "🌟 小年快乐！愿你在俄语学习的道路上，如小年习俗般辞旧迎新，蓬勃向上！" })));
    // Each date is the day before the 春节 date of the same year: 2028-1-25 here, 2028-1-26 below.
    // Change the two lists together.
    addAll(t, { "2025-1-28", "2026-2-16", "2027-2-5", "2028-1-25", "2029-2-12", "2030-2-1" },
        make("除夕", "🎆", Palette::cssRed, 5s, E::fireworks,
            text("🎆 除夕快乐！守岁迎新，辞旧迎春。在这个举国欢庆的夜晚，愿你的俄语学习如除夕烟火般绚烂夺目！"),
            texts({ "🎆 除夕快乐！愿你的俄语学习如除夕烟花般绚烂，照亮前行的道路！",
                "🎊 除夕夜，团圆时。愿你在俄语的世界里，收获满满的温馨与成长！",
                "🎉 除夕快乐！愿每一个俄语单词都如春节祝福般，为你带来好运与喜悦！",
                "🎁 守岁迎新年，愿你的俄语学习在新的一年里更上一层楼！",
                "🌟 除夕快乐！愿你在俄语学习的道路上，如除夕守岁般坚持不懈，收获美好！" })));
    // The month-day 2-6 belongs to this festival in 2027 but to 小年 in 2029. Full keys keep the two
    // apart, and since this table is asked first, the 2-6 placeholder doesn't hide the 2029 entry.
    addAll(t, { "2025-1-29", "2026-2-17", "2027-2-6", "2028-1-26", "2029-2-13", "2030-2-2" },
        make("春节", "🧧", Palette::cssRed, 5s, E::fireworks,
            text("🧧 С праздником весны! "
                 "春节快乐！在这个辞旧迎新的喜庆时刻，愿你的俄语学习如春风拂面，温暖而美好！"),
            texts({ "🧧 "
                    "春节快乐！愿你的俄语学习之路如新春烟火般绚烂，每一步都充满惊喜与温暖！",
                "🎊 新春佳节，阖家团圆。愿你在俄语的世界里收获满满的幸福与成长！",
                "🎉 春节快乐！愿每一个俄语单词都如春节祝福般，为你带来好运与喜悦！",
                "🎁 愿你的俄语学习如春节般喜庆而温馨，每一个进步都值得庆祝！",
                "🌟 春节快乐！愿你在俄语学习的道路上如春回大地，蓬勃而美好！" })));
    // 2026-5-20 is also a fixed date, 5-20. The year table is asked first, so 2026 gets this
    // festival and other years get the fixed 情人节.
    addAll(t, { "2025-5-31", "2026-5-20", "2027-5-9", "2028-5-28", "2029-5-18", "2030-5-7" },
        make("端午节", "🐉", Palette::saddleBrown, 4s, E::none,
            text("🐉 端午节安康！粽叶飘香，龙舟竞渡。愿你的俄语学习如端午龙舟般勇往直前，充满力量与热情！")));
    addAll(t, { "2025-8-6", "2026-7-25", "2027-7-14", "2028-8-2", "2029-7-22", "2030-7-11" },
        make("七夕节", "💕", Palette::hotPink, 4s, E::heartRain,
            text("💕 七夕节快乐！鹊桥相会，情意绵绵。愿你与俄语的每一次相遇都如七夕般浪漫，坚持如牛郎织女般矢志不渝！"),
            texts({ "💕 七夕节快乐！愿你的俄语学习如牛郎织女般忠贞不渝，每一次坚持都值得被温柔以待！",
                "💖 在这个星河璀璨的浪漫夜晚，愿每一个俄语单词都如繁星般闪耀在你的心间！",
                "💝 七夕鹊桥会，愿你的俄语学习充满爱与执着，每一步都如约而至！",
                "💗 愿你的俄语学习如七夕鹊桥，跨越千山万水，连接梦想与未来！",
                "💞 七夕节快乐！愿你在俄语的世界里，遇见最美的缘分与最温柔的坚持！" })));
    addAll(t, { "2025-10-6", "2026-9-25", "2027-9-15", "2028-10-3", "2029-9-22", "2030-9-12" },
        make("中秋节", "🌕", Palette::gold, 4s, E::none,
            text("🌕 中秋节快乐！明月千里寄相思，愿你的俄语学习如中秋圆月般圆满，温暖而美好！")));
    // This festival has no placeholders in the fixed table, so in other years its month-days stay
    // open to the generated greetings: 19 October is taken in 2026 but not reserved in 2027.
    addAll(t, { "2025-10-30", "2026-10-19", "2027-10-8", "2028-10-27", "2029-10-16", "2030-10-5" },
        make("重阳节", "🍂", Palette::chocolate, 4s, E::none,
            text("🍂 重阳节快乐！登高望远，秋高气爽。愿你的俄语学习如登高般步步攀升，每一步都豁然开朗！")));
    return t;
}

// Keys have no year, so an entry repeats annually. An ordinary entry here beats every generated
// greeting, while a lunar-named one makes the lookup return nothing.
QHash<QString, HolidayInfo> HolidayEggService::_getFixedHolidays(int currentYear)
{
    using E = HolidayEffectType;
    QHash<QString, HolidayInfo> t;
    // With currentYear 2025 the greeting ends in "再见2025，你好2026！". The year must therefore be the
    // one that is ending, which holds when it is read on 31 December itself.
    t.insert("12-31",
        make("跨年", "🎆", Palette::indigo900, 5s, E::fireworks,
            text("🎆 跨年夜快乐！在这个辞旧迎新的美好时刻，愿你在俄语的世界里收获满满的惊喜与成长！再见")
                + QString::number(currentYear) + text("，你好") + QString::number(currentYear + 1) + text("！")));
    // Found before the generated rules, so 1 January shows this and not the month-start greeting
    // that days 1 to 3 would otherwise get.
    t.insert("1-1",
        make("新年快乐", "🎉", Palette::coral, 5s, E::fireworks,
            text("🎉 新年快乐！愿这一年，俄语成为你心中最温暖的陪伴，每一个单词都如繁星般照亮你的梦想之路！"),
            texts({ "🎉 С Новым годом! 新年快乐！愿你的俄语学习之旅如新年烟花般绚烂多彩！",
                "🎊 在这个充满希望的新年，愿每一个俄语词汇都为你打开一扇通往美好的窗！",
                "🎈 新年的钟声敲响，愿你在俄语的世界里遇见更好的自己！",
                "🎁 新年礼物是坚持与热爱，愿每个俄语单词都成为你心中最珍贵的宝藏！",
                "🌟 新年伊始，愿你的俄语学习之路洒满星光，每一步都踏实而温暖！" })));
    const QStringList valentine =
        texts({"💕 在这个充满爱意的日子，愿俄语学习成为你生命中最浪漫的陪伴，每个单词都如玫瑰般芬芳！",
               "💖 情人节快乐！愿你对俄语的热爱，如同爱情般炽热而持久，温柔而坚定！",
               "💝 爱是最美的语言，学习是最长情的告白。愿你在俄语的世界里，遇见最美的自己！",
               "💗 今天，让俄语成为你心中的甜蜜密语，每一个词汇都是给未来自己最温柔的情书！",
               "💞 愿你的俄语学习之路如爱情般缱绻绵长，每一次进步都如怦然心动般令人欣喜！"});
    // Shares its name with the 5-20 entry, so code that tests the name alone can't tell the two
    // days apart.
    t.insert("2-14",
        make("情人节", "💕", Palette::hotPink, 4s, E::heartRain,
            text("💕 С днём святого Валентина! 情人节快乐！愿你与俄语的每一次相遇，都如初恋般美好而浪漫！"), valentine));
    t.insert("3-8",
        make("妇女节", "🌸", Palette::lightPink, 4s, E::heartRain,
            text("🌸 С 8 марта! 妇女节快乐！愿每一位女性如春日花朵般绽放，在俄语的世界里散发独特的魅力与光彩！"),
            texts({ "🌸 妇女节快乐！愿每一位女性如春日花朵般美丽绽放，在俄语学习中收获自信与力量！",
                "💐 祝所有女性节日快乐！愿你们在俄语的世界里，书写属于自己的精彩篇章！",
                "🌺 妇女节快乐！愿你们如玫瑰般优雅，如向日葵般灿烂，在俄语学习中绽放光芒！",
                "🌷 今天是属于女性的节日！愿你们在俄语学习的道路上，遇见更美好的自己！",
                "🌹 妇女节快乐！愿每一位女性都能在俄语的世界里，找到属于自己的精彩与骄傲！" })));
    t.insert("3-14",
        make("圆周率日", "🥧", Palette::cornflowerBlue, 3s, E::none,
            text("🥧 "
                 "圆周率日快乐！就像π的无限循环，愿你对俄语的热爱也永不停歇，每一天都充满探索的乐趣！")));
    // isAprilFools looks for exactly this name; change both together.
    t.insert("4-1",
        make("愚人节", "😄", Palette::gold, 3s, E::none,
            text("😄 "
                 "愚人节快乐！虽然今天适合开玩笑，但对俄语的热爱可是认真的！让我们用微笑和坚持，给学习之路增添一抹欢乐"
                 "！")));
    t.insert("4-23",
        make("世界读书日", "📚", Palette::royalBlue, 4s, E::none,
            text("📚 世界读书日快乐！书中自有黄金屋，愿你在俄语书籍的海洋里，发现无限的智慧与美好！")));
    t.insert("5-1",
        make("劳动节", "💪", Palette::limeGreen, 4s, E::none,
            text("💪 С праздником весны и труда! "
                 "劳动节快乐！每一次学习都是心灵的耕耘，愿你在俄语的田野里收获满满的幸福与成就！")));
    t.insert("5-20",
        make("情人节", "💕", Palette::hotPink, 4s, E::heartRain,
            text("💕 520快乐！在这个充满爱意的日子，愿你对俄语的热爱如初恋般炽热，每一个单词都是给自己最温柔的告白！"),
            texts({ "💕 520，我爱你！更爱学习俄语的每一天！愿这份热爱如爱情般炽烈而持久！",
                "💖 在这个充满爱与甜蜜的日子，愿你的俄语学习如520般浪漫，每一刻都怦然心动！",
                "💝 520快乐！愿每一个俄语单词都成为你心中的小确幸，温暖而美好！",
                "💗 今天不仅是520，更是你与俄语深情相拥的日子，让爱与坚持成为最美的誓言！",
                "💞 愿你的俄语学习如520般甜蜜缱绻，每一次相遇都是心动的开始！" })));
    t.insert("6-1",
        make("儿童节", "🎈", Palette::skyBlue, 4s, E::none,
            text("🎈 儿童节快乐！愿你永远保持孩童般的好奇心和探索欲，在俄语的童话世界里发现无限的乐趣与惊喜！")));
    t.insert("9-8",
        make("国际扫盲日", "✍️", Palette::mediumPurple, 4s, E::none,
            text("✍️ "
                 "国际扫盲日！知识是通往自由的钥匙，愿你通过俄语学习，开启更广阔的世界！")));
    t.insert("9-10",
        make("教师节", "👨‍🏫", Palette::mediumPurple, 4s, E::none,
            text("👨‍🏫 С Днём учителя! "
                 "教师节快乐！感谢每一位俄语老师的悉心教导，他们如灯塔般照亮我们的学习之路！")));
    t.insert("10-1",
        make("国庆节", "🎊", Palette::orangeRed, 5s, E::none,
            text("🎊 国庆节快乐！在祖国华诞之际，愿你的俄语学习如国家发展般蓬勃向上，每一步都充满力量与希望！")));
    // Without this entry a weekday 11 November could fall to the symmetric-day rule, as day and
    // month are equal.
    t.insert("11-11",
        make("光棍节", "🛒", Palette::hotPink, 3s, E::none,
            text("🛒 "
                 "光棍节快乐！一个人的精彩也可以很美好，愿俄语成为你最温暖的陪伴，让学习充实每一天！")));
    // The greeting is for the eve, but the name is that of 25 December, which makes isChristmas
    // true on both days.
    t.insert("12-24",
        make("圣诞节", "🍎", Palette::forestGreen, 4s, E::snowRain,
            text("🎄 平安夜快乐！在这个温馨的夜晚，愿你的俄语学习如雪花般纯净美好，每一个单词都带来平安与喜悦！")));
    t.insert("12-25",
        make("圣诞节", "🎄", Palette::forestGreen, 4s, E::snowRain,
            text("🎄 С Рождеством! 圣诞快乐！愿这个温馨的节日，为你的俄语学习之旅带来满满的惊喜与感动！"),
            texts({ "🎄 圣诞的钟声响起，愿你的俄语学习如雪花般纯净而美好，每一刻都充满温馨与希望！",
                "❄️ "
                "在这个充满奇迹的日子，愿每个俄语单词都如圣诞礼物般带来惊喜和收获！",
                "🎁 圣诞节最好的礼物是成长与坚持，愿你在俄语的世界里遇见更美的自己！",
                "⛄ 愿你的俄语学习之路如圣诞雪景般浪漫而纯粹，每一步都洒满星光！",
                "🎅 圣诞快乐！愿你在俄语的童话世界里，找到属于自己的温暖与奇迹！" })));
    // The name differs from the December entries, so isChristmas stays false on this day although
    // the effect and colour are the same.
    t.insert("1-7",
        make("东正教圣诞节", "🎄", Palette::forestGreen, 4s, E::snowRain,
            text("🎄 С Рождеством Христовым! "
                 "东正教圣诞快乐！在这个神圣而温馨的日子，愿你与俄语的缘分如圣诞祝福般美好而长久！"),
            texts({ "🎄 东正教圣诞节，愿你的俄语学习如雪花般纯净，在这个神圣的节日里收获满满的感动！",
                "❄️ "
                "在这个充满神性与温情的日子，愿每一个俄语词汇都为你带来祝福与力量！",
                "🎁 东正教圣诞的礼物是信仰与坚持，愿你在俄语的世界里找到心灵的归属！",
                "⛄ 愿你的俄语学习如圣诞飘雪般浪漫而宁静，每一刻都充满圣洁与美好！",
                "🎅 东正教圣诞快乐！愿你在俄语文化的海洋里，领略最纯粹的信仰与温暖！" })));

    // Month-days on which a lunar festival falls in some year: the year table alone decides them.
    const auto placeholder
        = [](const char *name) { return make(name, "", Palette::black, 3s, HolidayEffectType::none, {}); };
    // The black colour and three seconds never reach a banner, because the lookup drops these
    // entries by name. They are inserted last and would replace a real entry with the same key;
    // none of the keys used here has one.
    addAll(t, {"1-29", "2-17", "2-6", "1-26", "2-13", "2-2"}, placeholder("春节"));
    // Five month-days for six years: 5-20, the 2026 date, is left out because a placeholder there
    // would overwrite the fixed 情人节 and leave that day without an egg in the other years.
    addAll(t, {"5-31", "5-9", "5-28", "5-18", "5-7"}, placeholder("端午节"));
    addAll(t, {"8-6", "7-25", "7-14", "8-2", "7-22", "7-11"}, placeholder("七夕节"));
    // Matches the six dates of the year table with the year removed. A month-day missing here
    // would let a generated greeting appear on it in other years.
    addAll(t, {"10-6", "9-25", "9-15", "10-3", "9-22", "9-12"}, placeholder("中秋节"));
    return t;
}
