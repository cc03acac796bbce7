#pragma once
// The texts of a configuration file's elements: a child element's text and
// the files' form of a true value.

#include <pugixml.hpp>
#include <string>
#include <string_view>

namespace Lurn {

// The text of the child element `name` of the element; unless optional, a
// missing child or an empty text is logged (the text is returned either way).
std::string GetValueFromXml(pugi::xml_node element, const char* name, bool optional);
// True exactly for "true" and "True".
[[nodiscard]] bool BoolStringToBoolValue(std::string_view text);

} // namespace Lurn
