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

} // namespace StandIn
