#pragma once

#include <QString>

#include <functional>

class QWidget;

/// The screen changes the account screens share.
namespace AccountNavigation {

/// Builds the in-app web page of an address and a title; the web view feature hands it over at
/// start-up (it sits above the account screens' kit).
using WebPageBuilder = std::function<QWidget *(const QString &url, const QString &title)>;
void setWebPageBuilder(WebPageBuilder builder);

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
