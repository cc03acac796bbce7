#include "KnxTypes.h"

#include "Journal.h"

#include <charconv>
#include <string>

namespace {

// Size in bits of the main types; 0 for the others.
std::uint8_t SizeOfMain(std::uint16_t main)
{
    switch (main) {
    case 1: return 1;
    case 2: return 2;
    case 3: return 4;
    case 4: case 5: case 6: case 17: case 18: case 20: return 8;
    case 7: case 8: case 9: return 16;
    case 10: case 11: return 24;
    case 12: case 13: case 14: return 32;
    case 16: return 112;
    default: return 0;
    }
}

// Decimal digits only; an empty text reads as 0 when allowed.
std::optional<std::uint16_t> Number(std::string_view text, bool emptyIsZero)
{
    if (text.empty())
        return emptyIsZero ? std::optional<std::uint16_t>(0) : std::nullopt;
    std::uint16_t value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value, 10);
    if (result.ec != std::errc{} || result.ptr != text.data() + text.size())
        return std::nullopt;
    return value;
}

} // namespace

std::optional<KNXDPT> KNXDPT::parse(std::string_view text)
{
    StandIn::Record("KNXDPT::parse", std::string(text));
    std::string_view mainText;
    std::string_view subText;
    bool emptyMainAllowed = false;
    if (text.substr(0, 4) == "DPT-" || text.substr(0, 5) == "DPST-") {
        const auto rest = text.substr(text.find('-') + 1);
        const auto dash = rest.find('-');
        if (dash == std::string_view::npos)
            return std::nullopt;
        mainText = rest.substr(0, dash);
        subText = rest.substr(dash + 1);
    } else {
        const auto dot = text.find('.');
        if (dot == std::string_view::npos)
            return std::nullopt;
        mainText = text.substr(0, dot);
        subText = text.substr(dot + 1);
        emptyMainAllowed = true;
    }
    const auto main = Number(mainText, emptyMainAllowed);
    const auto sub = Number(subText, false);
    if (!main || !sub)
        return std::nullopt;
    return KNXDPT{SizeOfMain(*main), *main, *sub};
}
