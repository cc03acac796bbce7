#pragma once
// Masks the object ids that a load hands out, so that the dumps (JSON or
// text) of two loads of the same project compare equal. Needs no GoogleTest.

#include <algorithm>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <vector>

namespace TestSupport {

// The text with every id from the stand-in's fresh range (seven digits
// from 1 000 000) as "#".
inline std::string MaskIds(const std::string& text)
{
    static const std::regex id("\\b1[0-9]{6}\\b");
    return std::regex_replace(text, id, "#");
}

namespace Detail {

// The value as text, ids masked, the members of objects sorted, and the
// items of the array sorted too when sortItems is set (one a line).
inline std::string OrderFree(const nlohmann::json& value, bool sortItems)
{
    if (value.is_object()) {
        std::vector<std::string> members;
        for (const auto& [key, member] : value.items())
            members.push_back(MaskIds(nlohmann::json(key).dump()) + ":" + OrderFree(member, key == "objects"));
        std::sort(members.begin(), members.end());
        std::string text;
        for (const auto& member : members)
            text += (text.empty() ? "" : ",") + member;
        return "{" + text + "}";
    }
    if (value.is_array()) {
        std::vector<std::string> items;
        for (const auto& item : value)
            items.push_back(OrderFree(item, false));
        if (sortItems)
            std::sort(items.begin(), items.end());
        const char* separator = sortItems ? "\n" : "";
        std::string text;
        for (const auto& item : items)
            text += (text.empty() ? "" : ",") + (separator + item);
        return "[" + text + separator + "]";
    }
    return MaskIds(value.dump());
}

} // namespace Detail

// An object model as the host's show prints it (objects in id order, maps
// keyed by id), as text without its ids and without the order that they
// give: a load hands out ids in the order in which the file system lists a
// folder, which differs between file systems and between two fillings of
// one folder. The objects stand one a line, sorted, and so do the members
// of every map; the masked keys of a map keyed by id tie, so its members go
// by their values.
inline std::string OrderFreeModel(const nlohmann::json& model)
{
    return Detail::OrderFree(model, false);
}

} // namespace TestSupport
