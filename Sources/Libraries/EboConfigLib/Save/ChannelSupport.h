#pragma once
// What the handlers of the channel file share: the channel in the object
// slot, the scene controller, and the GUID attribute with its record when
// the object has no GUID.

#include "Save/RewriteFrame.h"

#include <cstdint>
#include <string>

class AmoChannel;
class AmoMapDP;

namespace Lurn::Ebo {

// The channel in the object slot at stack position k; null when none.
const AmoChannel* ChannelAt(ArgumentStack& stack, std::size_t k);

// The first data point of the channel that is a map data point of map type
// 4; null when there is none.
const AmoMapDP* SceneControllerOf(const AmoChannel& channel);

// Sets the attribute EntityId to the GUID of the id. Without a GUID the
// attribute keeps what it holds (a project GUID stays valid while the object
// model has lost it) and an error record names the handler and its line of
// the channel description.
void WriteEntityId(const RewriterBase& rewriter, XmlWriter::WritableTag& tag, std::uint32_t id, const std::string& urn,
                   const AmoChannel* channel, const char* handler, int line);

// Removes the first attribute of that name; nothing when there is none.
void EraseAttribute(XmlWriter::WritableTag& tag, const std::string& name);

} // namespace Lurn::Ebo
