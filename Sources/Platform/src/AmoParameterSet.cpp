#include "AmoParameterSet.h"

#include "Journal.h"

bool AmoParameterSet::SetParameter(std::string_view set, std::string_view key, std::string value)
{
    StandIn::Record("AmoParameterSet::SetParameter", std::string(set) + "/" + std::string(key) + "=" + value);
    if (refuseWrites)
        return false;
    references.erase({std::string(set), std::string(key)});
    auto it = sets.find(set);
    if (it == sets.end())
        it = sets.emplace(std::string(set), Set{}).first;
    it->second[std::string(key)] = std::move(value);
    return true;
}

std::optional<std::string> AmoParameterSet::GetParameter(std::string_view set, std::string_view key) const
{
    if (const auto* reference = GetReference(set, key)) {
        const auto target = reference->target.lock();
        if (!target || target.get() == this)
            return std::nullopt;
        return target->GetParameter(reference->set, reference->key);
    }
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
    references.clear();
}

bool AmoParameterSet::CreateReferencedParameter(std::string_view set, std::string_view key, unsigned ownerId,
                                                std::weak_ptr<AmoParameterSet> target, std::string referencedSet,
                                                std::string referencedKey, ReferenceCreationMode)
{
    StandIn::Record("AmoParameterSet::CreateReferencedParameter", std::string(set) + "/" + std::string(key) + " -> " +
                                                                      std::to_string(ownerId) + ":" + referencedSet +
                                                                      "/" + referencedKey);
    if (refuseReferences || target.expired())
        return false;
    if (auto it = sets.find(set); it != sets.end())
        it->second.erase(std::string(key));
    references[{std::string(set), std::string(key)}] =
        Reference{ownerId, std::move(target), std::move(referencedSet), std::move(referencedKey)};
    return true;
}

const AmoParameterSet::Reference* AmoParameterSet::GetReference(std::string_view set, std::string_view key) const
{
    auto it = references.find({std::string(set), std::string(key)});
    return it == references.end() ? nullptr : &it->second;
}
