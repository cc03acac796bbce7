#include "Save/ChannelSupport.h"

#include "AmoLog.h"
#include "AmoModel.h"

#include <algorithm>

namespace Lurn::Ebo {

const AmoChannel* ChannelAt(ArgumentStack& stack, std::size_t k)
{
    return dynamic_cast<const AmoChannel*>(stack.Get<const AmoObject*>(k));
}

std::string UrnById(const RewriterBase& rewriter, std::uint32_t id)
{
    const AmoDOM* dom = rewriter.Dom().dom;
    return dom && id != 0 ? dom->Urns().GetUrn(id) : std::string();
}

std::uint32_t IdByUrn(const RewriterBase& rewriter, const std::string& urn)
{
    const AmoDOM* dom = rewriter.Dom().dom;
    if (!dom || urn.empty())
        return 0;
    const std::uint32_t id = dom->Urns().GetId(urn);
    return id == AMO_INVALID_ID ? 0 : id;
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
