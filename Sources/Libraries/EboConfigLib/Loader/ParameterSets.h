#pragma once
// Parameter sets of the objects that the project walk reads.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class HasParameterSet;

namespace Lurn {

// The parameter's key without its "conf:" prefix; other texts unchanged.
std::string RemoveNamespaceFromString(std::string text);

// A shared handle on the object's parameter set, sharing the object's ownership.
template <class T>
std::shared_ptr<HasParameterSet> ParameterSetOf(const std::shared_ptr<T>& object)
{
    return std::shared_ptr<HasParameterSet>(object, object.get());
}

// "autoChannel" references of a channel view, queued until the view's
// channel is known. A creator made without a target registers with the
// helper for its lifetime and receives the references that the
// parameter reader meets; one made with a target receives none.
class ParameterSetReferenceCreator;
class ParameterSetReferenceCreatorHelper {
public:
    ParameterSetReferenceCreator Create(HasParameterSet& object, unsigned id,
                                        const std::shared_ptr<HasParameterSet>& target);
    [[nodiscard]] bool AddReferenceAttributes(const std::string& set, const std::string& key,
                                              std::string_view referencedSet, std::string_view referencedKey);

private:
    friend class ParameterSetReferenceCreator;
    ParameterSetReferenceCreator* creator = nullptr;
    bool registered = false;
};
class ParameterSetReferenceCreator {
public:
    struct ReferenceAttributes {
        std::string set;
        std::string key;
        std::string referencedSet;
        std::string referencedKey;
    };
    ParameterSetReferenceCreator(HasParameterSet& object, unsigned id, const std::shared_ptr<HasParameterSet>& target,
                                 ParameterSetReferenceCreatorHelper& helper);
    ~ParameterSetReferenceCreator();
    ParameterSetReferenceCreator(const ParameterSetReferenceCreator&) = delete;
    ParameterSetReferenceCreator& operator=(const ParameterSetReferenceCreator&) = delete;
    void Add(const std::string& set, const std::string& key, std::string referencedSet, std::string referencedKey);
    // Creates every queued reference against the target and empties the queue.
    void Create(unsigned id, const std::shared_ptr<HasParameterSet>& target);
    [[nodiscard]] bool HasQueuedReferences() const { return !references.empty(); }

private:
    HasParameterSet& object;
    unsigned targetId = 0xFFFFFFFFu;
    std::shared_ptr<HasParameterSet> target;
    ParameterSetReferenceCreatorHelper& helper;
    std::vector<ReferenceAttributes> references;
};

} // namespace Lurn
