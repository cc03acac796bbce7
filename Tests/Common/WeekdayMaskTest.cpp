/*
 * Checks how WeekdayMask turns text into bits and back, and how it compares sets of days. Position
 * in the text decides the day, from Monday as bit 1 to Sunday as bit 64, so "M-----S" is 1 + 64 =
 * 65.
 */
#include "WeekdayMask.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(WeekdayMask, FromString)
{
    // Text that selects no day gives NoDay, not 0. Positions missing from a short text stay
    // unselected: "M-W" sets bits 1 and 4.
    const struct {
        const char* text;
        std::uint32_t expected;
    } cases[] = {
        {"MTWTF--", 31},
        {"-------", WeekdayMask::NoDay},
        {"", WeekdayMask::NoDay},
        {"------S", WeekdayMask::Sunday},
        {"M-----S", 65},
        {"0000000", 127}, // any character but '-' selects its day
        {"x y z  ", 127},
        {"M-W", 5},
        {"-------MTW", WeekdayMask::NoDay}, // only the first seven count
        {"MTWTFSSMTW", 127},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WeekdayMask::FromString(c.text).Bits(), c.expected) << '"' << c.text << '"';
}

TEST(WeekdayMask, ToString)
{
    const struct {
        std::uint32_t bits;
        const char* letters;
        const char* digits;
    } cases[] = {
        {0, "-------", "-------"},
        {WeekdayMask::NoDay, "-------", "-------"},
        {65, "M-----S", "1-----1"},
        {127, "MTWTFSS", "1111111"},
        {WeekdayMask::Tuesday | WeekdayMask::Thursday | WeekdayMask::Saturday, "-T-T-S-", "-1-1-1-"},
        {128 | WeekdayMask::Wednesday, "--W----", "--1----"}, // bits beyond Sunday are not days
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WeekdayMask{c.bits}.ToString(), c.letters) << c.bits;
        EXPECT_EQ(WeekdayMask{c.bits}.ToString(true), c.digits) << c.bits;
    }
    // Letters survive the round trip only when each stands at its own day's place.
    for (const char* text : {"MTWTF--", "M-----S", "-T-T-S-", "MTWTFSS"})
        EXPECT_EQ(WeekdayMask::FromString(text).ToString(), text);
}

TEST(WeekdayMask, ContainsAndAny)
{
    const WeekdayMask workdays{31};
    EXPECT_TRUE(workdays.Contains(WeekdayMask{WeekdayMask::Wednesday}));
    EXPECT_TRUE(workdays.Contains(WeekdayMask{WeekdayMask::Monday | WeekdayMask::Friday}));
    EXPECT_FALSE(workdays.Contains(WeekdayMask{WeekdayMask::Sunday}));
    // Every requested day must be present; Friday alone is not enough.
    EXPECT_FALSE(workdays.Contains(WeekdayMask{WeekdayMask::Friday | WeekdayMask::Saturday}));
    // An empty request is contained in any mask, even an empty one.
    EXPECT_TRUE(workdays.Contains(WeekdayMask{0}));
    EXPECT_TRUE(WeekdayMask{}.Contains(WeekdayMask{}));

    EXPECT_FALSE(WeekdayMask{}.Any());
    // Any tests for a non-zero mask, and NoDay has a bit set although ToString shows no day.
    EXPECT_TRUE(WeekdayMask{WeekdayMask::NoDay}.Any());
    EXPECT_TRUE(WeekdayMask{WeekdayMask::Sunday}.Any());
}

} // namespace
