/*
 * Checks a box that keeps an optional value behind a single pointer yet compares, converts and
 * throws like std::optional, and that copying gives each box its own value.
 */
#include "base/optional_box.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <optional>

TEST(OptionalBox, HoldsAValueApartAndReadsAsAnOptional)
{
    // One pointer in size, so there is no room for a flag beside it and the pointer alone has to
    // tell none from an empty list.
    static_assert(sizeof(OptionalBox<QStringList>) == sizeof(void *));
    const OptionalBox<QStringList> none;
    const OptionalBox<QStringList> empty = QStringList();
    const OptionalBox<QStringList> one = QStringList{ QStringLiteral("a") };
    EXPECT_FALSE(none.has_value());
    EXPECT_TRUE(empty.has_value()) << "an empty list is there";
    EXPECT_NE(none, empty);
    EXPECT_EQ(none, std::nullopt);
    EXPECT_EQ(empty, std::optional<QStringList>(QStringList()));
    EXPECT_EQ(std::optional<QStringList>(one), QStringList{ QStringLiteral("a") });
    EXPECT_THROW(none.value(), std::bad_optional_access);
    EXPECT_EQ(none.value_or({ QStringLiteral("b") }), QStringList{ QStringLiteral("b") });

    // A copy owns its own value: changing or dropping one leaves the other as it was.
    OptionalBox<QStringList> copy = one;
    EXPECT_EQ(copy, one);
    // Different addresses show separate storage, which equal contents would not.
    EXPECT_NE(&*copy, &*one);
    copy = std::optional<QStringList>(QStringList{ QStringLiteral("c") });
    EXPECT_EQ(*one, QStringList{ QStringLiteral("a") });
    copy = one;
    copy.reset();
    EXPECT_EQ(one.value(), QStringList{ QStringLiteral("a") });
    OptionalBox<QStringList> moved = std::move(copy);
    EXPECT_FALSE(moved.has_value());
}
