/*
 * Checks that an optional text compares, converts and throws as an optional QString does, except
 * that a null string put in comes out as an empty text that is present.
 */
#include "base/optional_text.h"

#include <gtest/gtest.h>

#include <optional>

TEST(OptionalText, ReadsAndChangesAsAnOptionalStringWithEmptyAndNoneApart)
{
    struct Case {
        const char *name;
        std::optional<QString> value;
    };
    const Case cases[] = {
        { "none", std::nullopt },
        { "null string", QString() },
        { "empty", QStringLiteral("") },
        { "text", QStringLiteral(u"слово") },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const OptionalText text(c.value);
        EXPECT_EQ(text.has_value(), c.value.has_value());
        EXPECT_EQ(std::optional<QString>(text), c.value);
        EXPECT_EQ(text == std::nullopt, !c.value);
        EXPECT_EQ(text == c.value, true);
        // A null QString equals an empty one in Qt, so this is true for the null string and empty
        // cases and false for none.
        EXPECT_EQ(text == QString(), c.value && c.value->isEmpty()) << "none never equals a text, even an empty one";
        if (c.value)
            EXPECT_EQ(text.value(), *c.value);
        else
            EXPECT_THROW(text.value(), std::bad_optional_access);
    }

    OptionalText text = QStringLiteral("a");
    text.reset();
    EXPECT_FALSE(text.has_value());
    text.emplace();
    EXPECT_TRUE(text.has_value()) << "an emplaced null string is an empty text";
    EXPECT_EQ(text, QStringLiteral(""));
    text.emplace(QStringLiteral("b"));
    EXPECT_EQ(text, QStringLiteral("b"));
    EXPECT_NE(text, OptionalText(QStringLiteral("c")));
}

TEST(OptionalText, AnEditableTextKeepsItsPresence)
{
    OptionalText none;
    // With no text there is nothing to edit, so the pointer is null; a text made from a null
    // string gives a pointer to a non-null empty one.
    EXPECT_EQ(none.editable(), nullptr);
    OptionalText empty = QString();
    ASSERT_NE(empty.editable(), nullptr);
    EXPECT_FALSE(empty.editable()->isNull());
}
