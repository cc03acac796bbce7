#pragma once
// Parameter sets of the objects that the project walk reads.

#include <memory>
#include <string>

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

} // namespace Lurn
