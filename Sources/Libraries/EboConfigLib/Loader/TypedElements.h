#pragma once
// Typed elements (locations, trades, profiles and the like) and the channel
// views below them.

#include <cstdint>
#include <map>
#include <string>

class AmoTypedElement;

namespace Lurn {

// Numbers the channel views below a typed element, depth first.
void FillSortIndexMap(const AmoTypedElement* typedElement, std::map<std::uint32_t, std::string>& map);

} // namespace Lurn
