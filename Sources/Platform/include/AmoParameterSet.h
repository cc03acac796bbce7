#pragma once
// Parameter sets of objects: named sets of key/value texts.

#include <map>
#include <optional>
#include <string>
#include <string_view>

class AmoParameterSet {
public:
    using Set = std::map<std::string, std::string, std::less<>>;
    virtual ~AmoParameterSet() = default;

    bool SetParameter(std::string_view set, std::string_view key, std::string value);
    std::optional<std::string> GetParameter(std::string_view set, std::string_view key) const;
    // Removes every set with its parameters.
    void RemoveAll();
    const std::map<std::string, Set, std::less<>>& GetParameterSets() const { return sets; }

private:
    std::map<std::string, Set, std::less<>> sets;
};

// Base of the objects that carry a parameter set.
class HasParameterSet : public AmoParameterSet {
};
