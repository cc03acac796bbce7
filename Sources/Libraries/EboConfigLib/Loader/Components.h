#pragma once
// Components of a sub-device: the logical name that orders a component
// folder's files, how deep generic sub-components may nest, and what the
// component walk keeps during a load.

#include "Loader/ParameterSets.h"

#include "XmlFileLoader.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Lurn {

// The nesting depth of component folders beyond which the walk fails.
inline constexpr unsigned MAX_COMPONENT_DEPTH = 16;

// The text of "conf:LogicalName" under the document's root element; nothing
// when the file did not parse.
std::optional<std::string> LogicalNameOf(const std::optional<pugi::xml_document>& document);

// Parameter sets and components of one load: delayed parameter-set
// references, the component folders walked (by canonical path), the nesting
// depth of the component walk, and the channel references' associations.
struct ComponentWalkState {
    ParameterSetReferenceCreatorHelper parameterSetReferenceCreatorHelper;
    std::vector<std::string> walkedComponentFolders;
    unsigned componentDepth = 0;
    std::vector<std::pair<std::uint32_t, std::vector<std::string>>> channelRefAssociations;
};

} // namespace Lurn
