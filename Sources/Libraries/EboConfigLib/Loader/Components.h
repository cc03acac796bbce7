#pragma once
// Components of a sub-device: the logical name that orders a component
// folder's files, and how deep generic sub-components may nest.

#include "XmlFileLoader.h"

#include <optional>
#include <string>

namespace Lurn {

// The nesting depth of component folders beyond which the walk fails.
inline constexpr unsigned MAX_COMPONENT_DEPTH = 16;

// The text of "conf:LogicalName" under the file's root element; nothing
// when the file does not parse.
std::optional<std::string> GetLogicalNameFromFile(const IXmlFileLoader::IIterator& file);

} // namespace Lurn
