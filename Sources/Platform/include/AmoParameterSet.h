#pragma once
// Parameter sets of objects: named sets of key/value texts.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class AmoParameterSet {
public:
    using Set = std::map<std::string, std::string, std::less<>>;

    bool SetParameter(std::string_view set, std::string_view key, std::string value);
    std::optional<std::string> GetParameter(std::string_view set, std::string_view key) const;
    // Removes every set with its parameters.
    void RemoveAll();
    const std::map<std::string, Set, std::less<>>& GetParameterSets() const;

    // A parameter whose value is that of a parameter of another object;
    // GetParameter yields the target's value while the target lives.
    enum ReferenceCreationMode : int { CreateOrReplace = 0 };
    struct Reference {
        unsigned ownerId;
        std::weak_ptr<AmoParameterSet> target;
        std::string set;
        std::string key;
    };
    bool CreateReferencedParameter(std::string_view set, std::string_view key, unsigned ownerId,
                                   std::weak_ptr<AmoParameterSet> target, std::string referencedSet,
                                   std::string referencedKey, ReferenceCreationMode mode);
    const Reference* GetReference(std::string_view set, std::string_view key) const;

    // Stand-in controls: refuse writes or references.
    bool refuseWrites = false;
    bool refuseReferences = false;

protected:
    // Only the objects that carry a set destroy it, through their own
    // virtual destructor: the set needs no table of its own.
    ~AmoParameterSet() = default;

private:
    // Most objects have no parameters: the sets and references are made by
    // the first write or reference.
    struct Storage {
        std::map<std::string, Set, std::less<>> sets;
        std::map<std::pair<std::string, std::string>, Reference> references;
    };
    Storage& Stored();
    std::unique_ptr<Storage> storage;
};

// Base of the objects that carry a parameter set.
class HasParameterSet : public AmoParameterSet {
protected:
    ~HasParameterSet() = default;
};
