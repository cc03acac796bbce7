#pragma once
// JSON text for files and output. Texts from a project may hold any bytes:
// what is not valid UTF-8 is written as U+FFFD instead of raising.

#include <nlohmann/json.hpp>

#include <string>

namespace StandIn {

inline std::string JsonText(const nlohmann::json& json, int indent = -1)
{
    return json.dump(indent, ' ', false, nlohmann::json::error_handler_t::replace);
}

} // namespace StandIn
