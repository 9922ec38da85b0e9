#pragma once

#include <QString>

/// The kind of a sign-in request. E-mail and password is the only one.
enum class LoginType { email };

/// The name a request carries: "email".
QString loginTypeName(LoginType type);
/// "LoginType.email".
QString loginTypeText(LoginType type);
