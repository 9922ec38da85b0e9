#pragma once

#include "framework/lifecycle.h"
#include "framework/observable.h"
#include "modules/settings/help/help_faq_item.h"

#include <QString>

/// The help centre's state: the built-in questions and the community links.
class HelpCenterController : public fw::Controller {
    Q_OBJECT
public:
    explicit HelpCenterController(QObject *parent = nullptr);

    fw::ObservableList<HelpFaqItem> faqs;
    const QString xiaohongshuUrl;
    const QString qqGroupUrl;
    const QString douyinUrl;
    const QString supportEmail;

    /// Fills `faqs`.
    void onInit() override;

    /// Each pushes the in-app web page of its link, sliding in from the right.
    void openXiaohongshu();
    void openDouyin();
    void openQQGroup();

    /// The built-in entries, in display order; the last names `supportEmail`.
    static QList<HelpFaqItem> builtInFaqs(const QString &supportEmail);

private:
    void _loadFaqs();
};
