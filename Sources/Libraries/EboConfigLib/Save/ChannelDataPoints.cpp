#include "Save/ChannelDataPoints.h"

#include "Save/ChannelSupport.h"
#include "Save/ValueText.h"

#include "AmoModel.h"
#include "AmoTimer.h"

namespace Lurn::Ebo {

namespace {

const AmoMapDP* LinkOf(const AmoChannel* channel)
{
    return channel ? channel->GetLinkDp_ptr().get() : nullptr;
}

// The calendar data point that the load puts first among a timer channel's
// sources: it is the channel's own, not an input of the project, and the
// load adds it again, so it is not written back.
bool IsCalendarSource(const AmoMapDP& link, std::size_t index)
{
    return std::dynamic_pointer_cast<AmoCalendarDP>(link.sources.GetObjectAt_ptr(index, 0)) != nullptr;
}

// The load gives a channel a link data point when its file has these
// elements, so a channel without one does not get them.
bool RemovedWithoutLink(const AmoChannel* channel, const AmoMapDP* link, XmlWriter::WritableTag& tag)
{
    if (!channel || link)
        return false;
    tag.Remove();
    return true;
}

} // namespace

// Stack: link (1), source count (2), next source index (3), object slot (4).
void InputDataPoints::Enter(RewriterBase&, ArgumentStack& stack, XmlWriter::WritableTag& tag)
{
    const AmoChannel* channel = ChannelAt(stack, 4);
    const AmoMapDP* link = LinkOf(channel);
    if (RemovedWithoutLink(channel, link, tag))
        return;
    stack.Get<const AmoMapDP*>(1) = link;
    unsigned count = 0;
    if (link)
        for (std::size_t i = 0; i < link->sources.GetCount(); ++i)
            count += !IsCalendarSource(*link, i);
    stack.Get<unsigned>(2) = count;
}

void InputDataPoint::Enter(RewriterBase& rewriter, ArgumentStack& stack, XmlWriter::WritableTag& tag)
{
    const AmoMapDP* link = stack.Get<const AmoMapDP*>(1);
    auto& next = stack.Get<unsigned>(3);
    if (!link)
        return;
    // The index runs over the sources; the calendar data point is passed over.
    while (next < link->sources.GetCount() && IsCalendarSource(*link, next))
        ++next;
    if (next >= link->sources.GetCount())
        return;
    const std::uint32_t id = link->sources.GetObjectIDAt(next++);
    const std::string urn = rewriter.UrnById(id);
    if (urn.empty())
        return;
    WriteEntityId(rewriter, tag, id, urn, ChannelAt(stack, 4), "Do_conf_DataPoint_13_14", 68);
    tag.attrs["Urn"] = urn;
}

// Stack: link (1), controller id (2), destination count (3), next index (4), object slot (5).
void OutputDataPoints::Enter(RewriterBase&, ArgumentStack& stack, XmlWriter::WritableTag& tag)
{
    const AmoChannel* channel = ChannelAt(stack, 5);
    const AmoMapDP* link = LinkOf(channel);
    if (!channel || RemovedWithoutLink(channel, link, tag))
        return;
    stack.Get<const AmoMapDP*>(1) = link;
    const AmoMapDP* controller = SceneControllerOf(*channel);
    stack.Get<unsigned>(2) = controller ? controller->GetObjectID() : 0;
    stack.Get<unsigned>(3) = static_cast<unsigned>(link->destinations.GetCount());
}

void OutputDataPoint::Enter(RewriterBase& rewriter, ArgumentStack& stack, XmlWriter::WritableTag& tag)
{
    const AmoMapDP* link = stack.Get<const AmoMapDP*>(1);
    const unsigned controller = stack.Get<unsigned>(2);
    const unsigned count = stack.Get<unsigned>(3);
    auto& next = stack.Get<unsigned>(4);
    if (!link || next >= count)
        return;
    const std::uint32_t id = link->destinations.GetObjectIDAt(next++);
    if (id == controller) {
        tag.Remove();
        return;
    }
    const std::string urn = rewriter.UrnById(id);
    if (urn.empty())
        return;
    tag.attrs["Urn"] = urn;
    WriteEntityId(rewriter, tag, id, urn, ChannelAt(stack, 5), "Do_conf_DataPoint_15_16", 113);
    tag.attrs["Value"] = ValueToXmlText(link->GetDestinationValue(id));
}

} // namespace Lurn::Ebo
