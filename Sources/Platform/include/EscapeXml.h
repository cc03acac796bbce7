#pragma once
// XML escaping of the host: text that is safe inside element content and
// inside a double-quoted attribute value.

#include <string>
#include <string_view>

namespace Lurn {

// Replaces & < > " ' by their entities, and tab, line feed and carriage
// return by character references (so that attribute values keep them when
// read back). Other control characters cannot appear in an XML 1.0 document
// and are dropped.
std::string EscapeStringXml(std::string_view text);
// The same, appended to `out`.
void AppendEscapedXml(std::string& out, std::string_view text);

} // namespace Lurn
