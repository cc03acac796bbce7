#pragma once
// The XML namespace of the project files.

namespace Lurn::Ebo {

inline constexpr const char* configurationNamespace = "urn:lurn:ebo:configuration";

} // namespace Lurn::Ebo
