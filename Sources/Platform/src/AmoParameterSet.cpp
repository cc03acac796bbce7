#include "AmoParameterSet.h"

#include "Journal.h"

bool AmoParameterSet::SetParameter(std::string_view set, std::string_view key, std::string value)
{
    auto it = sets.find(set);
    if (it == sets.end())
        it = sets.emplace(std::string(set), Set{}).first;
    it->second[std::string(key)] = std::move(value);
    return true;
}

std::optional<std::string> AmoParameterSet::GetParameter(std::string_view set, std::string_view key) const
{
    auto it = sets.find(set);
    if (it == sets.end())
        return std::nullopt;
    auto value = it->second.find(key);
    if (value == it->second.end())
        return std::nullopt;
    return value->second;
}

void AmoParameterSet::RemoveAll()
{
    StandIn::Record("AmoParameterSet::RemoveAll", std::to_string(sets.size()));
    sets.clear();
}
