#pragma once
// Time-zone ids of the device configuration and the zone names they stand for.

#include <cstdint>
#include <map>
#include <string>

namespace Lurn::Ipc {

// The time-zone database name of the id; empty for an unknown id.
std::string GetTZfromID(std::int32_t id);

// Stand-in control: replaces the table of ids and names.
void SetTimeZoneTable(std::map<std::int32_t, std::string> table);

} // namespace Lurn::Ipc
