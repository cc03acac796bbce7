/*
 * Checks ScanNumber, which reads a number at the start of a text and returns an empty optional
 * when there is none or it does not fit the type. Integer cases run as tables through Check,
 * floating-point ones directly.
 */
#include "NumberScan.h"

#include <cstdint>
#include <gtest/gtest.h>

namespace {

struct Case {
    const char* text;
    // Empty when the text must be rejected.
    std::optional<long long> expected;
};

template <class T>
void Check(const std::vector<Case>& cases)
{
    for (const auto& c : cases) {
        auto value = Lurn::ScanNumber<T>(c.text);
        if (c.expected) {
            ASSERT_TRUE(value.has_value()) << '"' << c.text << '"';
            EXPECT_EQ(static_cast<long long>(*value), *c.expected) << '"' << c.text << '"';
        } else {
            // The streamed *value is evaluated only if the expectation fails, that is, when a
            // value exists.
            EXPECT_FALSE(value.has_value()) << '"' << c.text << '"' << " gave " << static_cast<long long>(*value);
        }
    }
}

TEST(NumberScan, SignedRule)
{
    // Leading blanks and trailing text are allowed, but only one sign; 2147483648 is one above the
    // 32-bit maximum.
    Check<std::int32_t>({
        {"42", 42},
        {"  42", 42},
        {"\t-7", -7},
        {"+7", 7},
        {"12abc", 12},
        {"-2147483648", -2147483648LL},
        {"2147483648", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"abc", std::nullopt},
        {"-", std::nullopt},
        {"--1", std::nullopt},
        {"+-1", std::nullopt},
    });
}

TEST(NumberScan, UnsignedRejectsSignsAndOverflow)
{
    Check<std::uint16_t>({
        {"65535", 65535},
        {"65536", std::nullopt},
        {"-1", std::nullopt},
        {"+1", std::nullopt},
        {" 8 bit", 8},
    });
}

TEST(NumberScan, FloatingPoint)
{
    EXPECT_DOUBLE_EQ(*Lurn::ScanNumber<double>(" 47.5N"), 47.5);
    EXPECT_DOUBLE_EQ(*Lurn::ScanNumber<double>("-.25"), -0.25);
    EXPECT_DOUBLE_EQ(*Lurn::ScanNumber<double>("1e3"), 1000.0);
    EXPECT_FALSE(Lurn::ScanNumber<double>("inf"));
    EXPECT_FALSE(Lurn::ScanNumber<double>("nan"));
    EXPECT_FALSE(Lurn::ScanNumber<double>("x1"));
}

} // namespace
