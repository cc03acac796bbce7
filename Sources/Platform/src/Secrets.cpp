#include "Secrets.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace StandIn {

bool IsSecretName(std::string_view name)
{
    static constexpr std::array<std::string_view, 4> endings{"key", "password", "pin", "pincode"};
    return std::any_of(endings.begin(), endings.end(), [name](std::string_view ending) {
        return name.size() >= ending.size() &&
               std::equal(ending.begin(), ending.end(), name.end() - ending.size(), [](char a, char b) {
                   return a == std::tolower(static_cast<unsigned char>(b));
               });
    });
}

std::string Printable(std::string_view name, std::string value)
{
    return IsSecretName(name) ? std::string("***") : std::move(value);
}

std::string PrintableList(const std::map<std::string, std::string>& values)
{
    std::string list;
    for (const auto& [name, value] : values)
        list += (list.empty() ? "" : ", ") + name + "=" + Printable(name, value);
    return list;
}

std::string PrintableArguments(std::string arguments)
{
    static constexpr std::string_view separator = ", ";
    const std::string_view text = arguments;
    // The items as [begin, end) offsets; the name of an item ends at its "=".
    const auto itemEnd = [&](std::size_t begin) {
        const auto next = text.find(separator, begin);
        return next == std::string_view::npos ? text.size() : next;
    };
    const auto nameEnd = [&](std::size_t begin) {
        const auto equals = text.find('=', begin);
        return equals < itemEnd(begin) ? equals : std::string_view::npos;
    };
    const auto isSecret = [&](std::size_t begin) {
        const auto equals = nameEnd(begin);
        return equals != std::string_view::npos && IsSecretName(text.substr(begin, equals - begin));
    };
    // Most texts have no secret: they are kept as they are.
    std::size_t first = 0;
    while (!isSecret(first)) {
        const std::size_t end = itemEnd(first);
        if (end >= text.size())
            return arguments;
        first = end + separator.size();
    }
    std::string printable(text.substr(0, first));
    std::size_t begin = first;
    while (true) {
        const auto equals = nameEnd(begin);
        std::size_t end = itemEnd(begin);
        if (isSecret(begin)) {
            while (end < text.size() && nameEnd(end + separator.size()) == std::string_view::npos)
                end = itemEnd(end + separator.size());
            printable.append(text.substr(begin, equals + 1 - begin)).append("***");
        } else {
            printable.append(text.substr(begin, end - begin));
        }
        if (end >= text.size())
            return printable;
        printable.append(separator);
        begin = end + separator.size();
    }
}

} // namespace StandIn
