/*
 * Maps the sign-in kind to its request name and its prefixed text form.
 */
#include "base/api/login_type.h"

QString loginTypeName(LoginType type)
{
    switch (type) {
    case LoginType::email:
        break;
    }
    return QStringLiteral("email");
}

QString loginTypeText(LoginType type)
{
    return QStringLiteral("LoginType.") + loginTypeName(type);
}
