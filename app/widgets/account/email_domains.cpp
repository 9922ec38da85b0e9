/*
 * Hands out one fixed list, built on the first call and shared by reference afterwards.
 */
#include "widgets/account/email_domains.h"

namespace EmailDomains {

const QStringList &standard()
{
    // The order decides what is seen early. A field given this list shows at most eight rows, so
    // typing "li" offers qq.com up to 139.com, and aliyun.com appears only once "li@a" narrows the
    // matches.
    static const QStringList domains = {
        QStringLiteral("qq.com"),      QStringLiteral("163.com"),     QStringLiteral("126.com"),
        QStringLiteral("sina.com"),    QStringLiteral("sohu.com"),    QStringLiteral("yeah.net"),
        QStringLiteral("foxmail.com"), QStringLiteral("139.com"),     QStringLiteral("aliyun.com"),
        QStringLiteral("189.cn"),      QStringLiteral("wo.cn"),       QStringLiteral("21cn.com"),
        QStringLiteral("tom.com"),     QStringLiteral("188.com"),     QStringLiteral("tut.by"),
        QStringLiteral("quillbyte.com"), QStringLiteral("gmail.com"), QStringLiteral("outlook.com"),
        QStringLiteral("hotmail.com"), QStringLiteral("yahoo.com"),   QStringLiteral("icloud.com"),
        QStringLiteral("proton.me"),   QStringLiteral("yandex.ru"),   QStringLiteral("yandex.com"),
        QStringLiteral("yandex.by"),   QStringLiteral("yandex.kz"),   QStringLiteral("yandex.ua"),
        QStringLiteral("edu.cn"),      QStringLiteral("edu.ru"),      QStringLiteral("ac.cn"),
        QStringLiteral("ac.ru"),
    };
    return domains;
}

} // namespace EmailDomains
