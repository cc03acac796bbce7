/*
 * Checks IsValidUtf8 on well-formed texts of one to four bytes and on the ways a sequence can be
 * malformed.
 */
#include "Utf8.h"

#include <gtest/gtest.h>

namespace {

TEST(Utf8, ValidityOfTexts)
{
    // Some literals are split because a hex escape would take the following c as another digit.
    // The text with a zero byte needs its length, or it would end after the a.
    const struct Case {
        const char* what;
        std::string text;
        bool valid;
    } cases[] = {
        {"empty", "", true},
        {"ASCII", "Living room 1", true},
        {"two bytes", "K\xC3\xBC" "che", true},
        {"three bytes", "\xE2\x82\xAC", true},
        {"four bytes", "\xF0\x9F\x98\x80", true},
        {"highest code point", "\xF4\x8F\xBF\xBF", true},
        {"a zero byte", std::string("a\0b", 3), true},
        {"stray continuation byte", "\x80", false},
        {"lead byte followed by ASCII", "\xC3\x28", false},
        {"overlong two bytes", "\xC0\xAF", false},
        {"overlong three bytes", "\xE0\x80\xAF", false},
        {"surrogate", "\xED\xA0\x80", false},
        {"above U+10FFFF", "\xF4\x90\x80\x80", false},
        {"cut short at the end", "ok\xE2\x82", false},
        {"Latin-1 text", "K\xFC" "che", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Lurn::IsValidUtf8(c.text), c.valid) << c.what;
}

} // namespace
