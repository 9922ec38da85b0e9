#pragma once

#include <QString>

/// The screen changes the account screens share.
namespace AccountNavigation {

/// Pushes the in-app page of the user agreement ("用户服务协议", "/xy/yhxy.html" on the web host).
void openUserAgreement();
/// Pushes the in-app page of the privacy policy ("隐私保护政策", "/xy/ysxy.html").
void openPrivacyPolicy();
/// Replaces the whole stack with "/home", then opens `then` above it when it is not empty.
void enterHome(const QString &then = {});
/// Pushes a named route.
void open(const QString &route);
/// One screen back.
void back();

} // namespace AccountNavigation
