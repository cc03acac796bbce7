/*
 * Converts weekday sets to and from text by position: character i stands for bit i, so reading
 * looks only for '-', and "M-W----" gives 1 + 4 = 5.
 */
#include "WeekdayMask.h"

namespace {
constexpr std::string_view DAY_LETTERS = "MTWTFSS";
}

WeekdayMask WeekdayMask::FromString(std::string_view text)
{
    std::uint32_t bits = 0;
    for (std::size_t i = 0; i < DAY_LETTERS.size() && i < text.size(); ++i)
        if (text[i] != '-')
            bits |= 1u << i;
    // NoDay keeps a text without days distinct from the default mask 0; ToString writes both as
    // seven dashes.
    return WeekdayMask{bits == 0 ? NoDay : bits};
}

std::string WeekdayMask::ToString(bool digitMode) const
{
    std::string text;
    for (std::size_t i = 0; i < DAY_LETTERS.size(); ++i) {
        if (!Contains(WeekdayMask{1u << i}))
            text += '-';
        else
            text += digitMode ? '1' : DAY_LETTERS[i];
    }
    return text;
}
