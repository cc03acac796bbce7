/*
 * Each helper here copes with the missing case itself, be it no channel, no matching data point,
 * no GUID or no such attribute, so the handlers can call it without testing first.
 */
#include "Save/ChannelSupport.h"

#include "AmoLog.h"
#include "AmoModel.h"

#include <algorithm>

namespace Lurn::Ebo {

const AmoChannel* ChannelAt(ArgumentStack& stack, std::size_t k)
{
    // The cast gives null both for an empty slot and for an object that is not a channel.
    return dynamic_cast<const AmoChannel*>(stack.Get<const AmoObject*>(k));
}

const AmoMapDP* SceneControllerOf(const AmoChannel& channel)
{
    const AmoIdArray& points = channel.DataPoints();
    for (std::size_t i = 0; i < points.GetCount(); ++i)
        if (auto map = points.GetObjectAt_ptr<AmoMapDP>(i); map && map->mapType == 4)
            return map.get();
    return nullptr;
}

void WriteEntityId(const RewriterBase& rewriter, XmlWriter::WritableTag& tag, std::uint32_t id, const std::string& urn,
                   const AmoChannel* channel, const char* handler, int line)
{
    const std::string guid = rewriter.FindGuidById(id);
    if (!guid.empty()) {
        tag.attrs["EntityId"] = guid;
        return;
    }
    // The level is tested first so that the message is built only when it will be logged; a null
    // channel leaves its name empty.
    if (AmoLoggingStateIsActive(3))
        AmoLog(3, "Failed to get EntitiyId for " + urn + " in " + (channel ? channel->GetName() : std::string()),
               handler, "channels.desc", line);
}

void EraseAttribute(XmlWriter::WritableTag& tag, const std::string& name)
{
    auto found = std::find_if(tag.attrs.begin(), tag.attrs.end(), [&](const auto& a) { return a.first == name; });
    if (found != tag.attrs.end())
        tag.attrs.erase(found);
}

} // namespace Lurn::Ebo
