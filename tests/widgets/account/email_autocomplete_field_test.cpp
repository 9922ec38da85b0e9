/*
 * Drives the e-mail field with simulated keys and clicks in a real window to show when its
 * suggestion list opens, closes and takes keys. The fixture puts a password field right under it,
 * because an open list would cover that field and swallow its clicks. Tests type into the field,
 * let pending events run, and then compare list visibility, focus and the text of both fields. The
 * last test checks the rule for a complete address on its own, without a window.
 */
#include "support/run_task.h"
#include "widgets/account/email_autocomplete_field.h"
#include "widgets/account/text_input_controller.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFrame>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

namespace {

// A short fixed list keeps the expected picks readable; its order decides what the arrow keys
// reach.
const QStringList kDomains{QStringLiteral("qq.com"), QStringLiteral("163.com"), QStringLiteral("gmail.com"),
                           QStringLiteral("126.com")};

/// A sign-in form: the e-mail field with the password field right below it, where the list opens.
class EmailFieldTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.resize(360, 400);
        auto *column = new QVBoxLayout(&window);
        column->setSpacing(4);
        field = new EmailAutocompleteField(&email, QStringLiteral("请输入您的邮箱"), {}, kDomains);
        field->setFixedHeight(40);
        password = new QLineEdit;
        password->setObjectName(QStringLiteral("password"));
        column->addWidget(field);
        column->addWidget(password);
        column->addStretch(1);
        window.show();
        // Focus is given only in a window that is shown and active, so the order is show, wait,
        // activate, focus. The final assertion stops a test whose keys would go nowhere.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QApplication::setActiveWindow(&window);
        field->input()->setFocus();
        testsupport::spinEvents(0);
        ASSERT_TRUE(field->input()->hasFocus());
    }

    // overlay() can be null, which counts as not shown.
    bool listShown() const { return field->overlay() && field->overlay()->isVisible(); }

    /// A click where the user sees the password field: whatever lies on top there gets it.
    void clickOnPasswordField()
    {
        const QPoint at = password->mapTo(&window, password->rect().center());
        // childAt() returns the topmost visible child, so an open list over the password field
        // would receive the click here as it would from a user. The point is then mapped into the
        // coordinates of the widget that was hit.
        QWidget *hit = window.childAt(at);
        ASSERT_NE(hit, nullptr);
        QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFrom(&window, at));
        testsupport::spinEvents(0);
    }

    QWidget window;
    TextInputController email;
    EmailAutocompleteField *field = nullptr;
    QLineEdit *password = nullptr;
};

TEST_F(EmailFieldTest, ACompleteAddressClosesTheListSoTheClickReachesThePassword)
{
    // "exa" begins none of the four domains, and the address has no dot yet, so it is incomplete
    // and the list stays. Typing "mple.com" completes it.
    QTest::keyClicks(field->input(), QStringLiteral("me@exa"));
    EXPECT_TRUE(listShown()) << "an unknown domain still offers the list";
    QTest::keyClicks(field->input(), QStringLiteral("mple.com"));
    EXPECT_FALSE(listShown());

    clickOnPasswordField();
    ASSERT_TRUE(password->hasFocus());
    // Typed into whatever has the focus rather than into the password field directly, so that a
    // wrong focus would show up as wrong text.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("secret-1"));
    EXPECT_EQ(field->input()->text(), QStringLiteral("me@example.com"));
    EXPECT_EQ(email.text(), QStringLiteral("me@example.com"));
    EXPECT_EQ(password->text(), QStringLiteral("secret-1"));
}

TEST_F(EmailFieldTest, LeavingTheFieldHidesTheListAtOnce)
{
    QTest::keyClicks(field->input(), QStringLiteral("wang"));
    ASSERT_TRUE(listShown());
    password->setFocus();
    testsupport::spinEvents(0);
    EXPECT_FALSE(listShown()) << "no list over the field that has the focus now";
    QTest::keyClicks(password, QStringLiteral("pw"));
    // Hiding the list must not pick an entry: the typed text stays without a domain.
    EXPECT_EQ(field->input()->text(), QStringLiteral("wang"));
    EXPECT_EQ(password->text(), QStringLiteral("pw"));
}

TEST_F(EmailFieldTest, KeysOfTheList)
{
    const struct Case {
        const char *name;
        // Nothing is selected when the list opens. The first Down selects index 0, the second
        // index 1, "163.com", and Up goes from no selection to the last, index 3, "126.com". Both
        // Return and the keypad's Enter confirm.
        QList<Qt::Key> keys;
        QString text;   ///< the field afterwards
        bool listAfter; ///< whether the list is still shown
    } cases[] = {
        {"Esc closes", {Qt::Key_Escape}, QStringLiteral("li"), false},
        {"Down then Enter picks the first", {Qt::Key_Down, Qt::Key_Return}, QStringLiteral("li@qq.com"), false},
        {"Down twice picks the second", {Qt::Key_Down, Qt::Key_Down, Qt::Key_Enter}, QStringLiteral("li@163.com"), false},
        {"Up wraps to the last", {Qt::Key_Up, Qt::Key_Return}, QStringLiteral("li@126.com"), false},
        {"Enter alone picks nothing", {Qt::Key_Return}, QStringLiteral("li"), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing and typing again opens a new list, so a row does not inherit the closed list or
        // the picked address of the one before.
        field->input()->setFocus();
        field->input()->clear();
        QTest::keyClicks(field->input(), QStringLiteral("li"));
        ASSERT_TRUE(listShown());
        for (Qt::Key key : c.keys)
            QTest::keyClick(field->input(), key);
        testsupport::spinEvents(0);
        EXPECT_EQ(field->input()->text(), c.text);
        EXPECT_EQ(listShown(), c.listAfter);
    }
}

TEST(EmailAddressRule, WhatCountsAsComplete)
{
    const struct {
        const char *text;
        bool complete;
    } cases[] = {
        {"me@example.com", true}, {"me@qq.com", true},   {"me@QQ.COM", true},  {"me@163.co", false},
        {"me@gm", false},         {"me@nowhere", false}, {"me@", false},       {"@qq.com", false},
        {"a@b@qq.com", false},    {"me@x.c", false},     {"m e@qq.com", false}, {"me", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(EmailAutocompleteField::isCompleteAddress(QString::fromUtf8(c.text), kDomains), c.complete) << c.text;
}

} // namespace
