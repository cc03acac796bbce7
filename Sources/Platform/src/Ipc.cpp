#include "Ipc.h"

#include <mutex>

namespace Lurn::Ipc {

namespace {

std::mutex& TableMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::map<std::int32_t, std::string>& Table()
{
    static std::map<std::int32_t, std::string> table = {
        {0, "UTC"},           {1, "Europe/Berlin"}, {2, "Europe/London"},
        {3, "Europe/Zurich"}, {4, "Europe/Vienna"}, {5, "America/New_York"},
    };
    return table;
}

} // namespace

std::string GetTZfromID(std::int32_t id)
{
    std::lock_guard lock(TableMutex());
    auto it = Table().find(id);
    return it == Table().end() ? std::string() : it->second;
}

void SetTimeZoneTable(std::map<std::int32_t, std::string> table)
{
    std::lock_guard lock(TableMutex());
    Table() = std::move(table);
}

} // namespace Lurn::Ipc
