#include "ChannelLibrary.h"

#include <algorithm>

namespace StandIn {

void ChannelLibrary::Define(const std::string& typeUrn, std::vector<std::string> dataPointNames)
{
    types.emplace(typeUrn, std::move(dataPointNames));
}

int ChannelLibrary::GetDataPointIndex(const char* typeUrn, const char* dataPointName)
{
    const auto type = types.find(std::string_view(typeUrn ? typeUrn : ""));
    if (type == types.end() || !dataPointName)
        return -1;
    const auto& names = type->second;
    const auto name = std::find(names.begin(), names.end(), dataPointName);
    return name == names.end() ? -1 : static_cast<int>(name - names.begin());
}

std::uint8_t ChannelLibrary::GetOperations(const std::string& typeUrn, std::uint16_t index)
{
    const auto type = types.find(typeUrn);
    // Above 7: no operations known.
    return type != types.end() && index < type->second.size() ? 7 : 255;
}

} // namespace StandIn
