/*
 * Stores parameters by set and key, each either as a direct value or as a reference to a parameter
 * in another object. Storage is created by the first accepted write, and reads do without it until
 * then. Writing a value removes the reference for that pair and creating a reference removes the
 * value, so a pair never has both.
 */
#include "AmoParameterSet.h"

#include "Journal.h"

AmoParameterSet::Storage& AmoParameterSet::Stored()
{
    if (!storage)
        storage = std::make_unique<Storage>();
    return *storage;
}

const std::map<std::string, AmoParameterSet::Set, std::less<>>& AmoParameterSet::GetParameterSets() const
{
    static const std::map<std::string, Set, std::less<>> none;
    return storage ? storage->sets : none;
}

bool AmoParameterSet::SetParameter(std::string_view set, std::string_view key, std::string value)
{
    StandIn::Record("AmoParameterSet::SetParameter", std::string(set) + "/" + std::string(key) + "=" + value);
    // The call is already in the journal at this point, so refused writes show up there too.
    if (refuseWrites)
        return false;
    auto& [sets, references] = Stored();
    references.erase({std::string(set), std::string(key)});
    auto it = sets.find(set);
    if (it == sets.end())
        it = sets.emplace(std::string(set), Set{}).first;
    it->second[std::string(key)] = std::move(value);
    return true;
}

std::optional<std::string> AmoParameterSet::GetParameter(std::string_view set, std::string_view key) const
{
    // A reference is followed first, and the target may in turn hold a reference of its own. A
    // target that is gone, or that is this same object, gives no value.
    if (const auto* reference = GetReference(set, key)) {
        const auto target = reference->target.lock();
        if (!target || target.get() == this)
            return std::nullopt;
        return target->GetParameter(reference->set, reference->key);
    }
    if (!storage)
        return std::nullopt;
    const auto& sets = storage->sets;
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
    StandIn::Record("AmoParameterSet::RemoveAll", std::to_string(GetParameterSets().size()));
    // Drops values and references together and returns the object to its state before the first
    // write.
    storage.reset();
}

bool AmoParameterSet::CreateReferencedParameter(std::string_view set, std::string_view key, unsigned ownerId,
                                                std::weak_ptr<AmoParameterSet> target, std::string referencedSet,
                                                std::string referencedKey, ReferenceCreationMode)
{
    StandIn::Record("AmoParameterSet::CreateReferencedParameter", std::string(set) + "/" + std::string(key) + " -> " +
                                                                      std::to_string(ownerId) + ":" + referencedSet +
                                                                      "/" + referencedKey);
    // An expired target is refused here, but the reference holds it weakly, so it can still
    // disappear later. GetParameter checks for that.
    if (refuseReferences || target.expired())
        return false;
    auto& [sets, references] = Stored();
    if (auto it = sets.find(set); it != sets.end())
        it->second.erase(std::string(key));
    references[{std::string(set), std::string(key)}] =
        Reference{ownerId, std::move(target), std::move(referencedSet), std::move(referencedKey)};
    return true;
}

const AmoParameterSet::Reference* AmoParameterSet::GetReference(std::string_view set, std::string_view key) const
{
    if (!storage)
        return nullptr;
    const auto it = storage->references.find({std::string(set), std::string(key)});
    // The pointer leads into the storage, so it must not be kept across RemoveAll or a
    // SetParameter for the same pair.
    return it == storage->references.end() ? nullptr : &it->second;
}
