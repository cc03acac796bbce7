#pragma once
// Number scanning for element texts of the project files.
//
// One rule for every number read from a file:
//  - leading white space (space, tab, CR, LF, VT, FF) is skipped;
//  - signed types take an optional '-' or '+'; unsigned types take no sign;
//  - at least one digit must follow; scanning stops at the first character
//    that cannot continue the number, and the rest of the text is ignored
//    ("12abc" reads as 12);
//  - a value outside the type's range, an empty text or a text without a
//    leading number gives no value (never a wrapped one).
// Floating-point numbers follow the same rule with the general format.

#include <charconv>
#include <optional>
#include <string_view>
#include <system_error>
#include <type_traits>

namespace Lurn {

namespace Detail {
inline std::string_view SkipLeadingSpace(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n' ||
                               text[i] == '\v' || text[i] == '\f'))
        ++i;
    return text.substr(i);
}
} // namespace Detail

template <class T>
std::optional<T> ScanNumber(std::string_view text)
{
    static_assert(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>);
    text = Detail::SkipLeadingSpace(text);
    if (text.empty())
        return std::nullopt;
    bool negative = false;
    if (text.front() == '+' || text.front() == '-') {
        if constexpr (std::is_unsigned_v<T>)
            return std::nullopt;
        negative = text.front() == '-';
        text.remove_prefix(1);
        if (text.empty() || text.front() == '+' || text.front() == '-')
            return std::nullopt;
    }
    const bool startsWithDigit = text.front() >= '0' && text.front() <= '9';
    if (!startsWithDigit && !(std::is_floating_point_v<T> && text.front() == '.'))
        return std::nullopt; // also keeps "inf" and "nan" out
    T value{};
    std::from_chars_result result{};
    if constexpr (std::is_floating_point_v<T>) {
        result = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
        if (result.ec != std::errc{})
            return std::nullopt;
        return negative ? -value : value;
    } else {
        if (negative) {
            // Parse with the sign so that the most negative value is representable.
            std::string_view withSign(text.data() - 1, text.size() + 1);
            result = std::from_chars(withSign.data(), withSign.data() + withSign.size(), value, 10);
        } else {
            result = std::from_chars(text.data(), text.data() + text.size(), value, 10);
        }
        if (result.ec != std::errc{})
            return std::nullopt;
        return value;
    }
}

} // namespace Lurn
