#pragma once
// Typed elements (locations, trades, profiles and the like) and the channel
// views below them.

#include "Core/FirstTexts.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class AmoObject;
class AmoTypedElement;

namespace Lurn {

// Numbers the channel views below a typed element, depth first.
void FillSortIndexMap(const AmoTypedElement* typedElement, std::map<std::uint32_t, std::string>& map);

// Typed elements and views of one load: user profiles without channel views
// and the locations' associations, bound at the end of the walk; the channel
// views by logical name while the typed elements are read; and the logical
// name of each channel view file that the channel-view reader opened, by its
// path, so that a typed element's link to that file needs no second parse.
struct TypedElementWalkState {
    std::vector<std::shared_ptr<AmoObject>> typedElements;
    std::vector<std::pair<std::uint32_t, std::vector<std::string>>> locationAssociations;
    std::optional<std::unordered_map<std::string, std::shared_ptr<AmoObject>>> channelViewsByName;
    FirstTexts channelViewNamesByFile;
};

} // namespace Lurn
