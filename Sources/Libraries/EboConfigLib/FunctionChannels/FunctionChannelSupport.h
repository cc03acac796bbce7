#pragma once
// Helpers shared by the readers of function channels.

#include "Lifecycle/EboConfigLib.h"
#include "Log.h"

#include <boost/filesystem/path.hpp>
#include <stdexcept>
#include <string>

#include "Core/Report.h"
#include "Core/Processor.h"

#include "AmoModel.h"
#include "AmoValue.h"

namespace Lurn::FunctionChannels {

// The last component of a channel file's path, for messages.
inline std::string FileName(const std::string& path)
{
    return boost::filesystem::path(path).filename().string();
}

// Reads the text into the value in the value's current type; raises
// std::invalid_argument when the text is not a value of that type.
inline void AssignFromText(AMOVALUE& value, const std::string& text)
{
    if (!value.FromString(text))
        throw std::invalid_argument("'" + text + "' is not a value of type " +
                                    AMOVALUE::GetNameFromValueType(value.GetValueType()));
}

// The channel element of a function channel's file, or none after
// "Failed to load XML file: <name>" or "<name>" + `noChannelText`.
inline pugi::xml_node LoadChannelElement(EboConfigLib& config, const std::string& path, pugi::xml_document& document,
                                         const Reporter& report, const char* noChannelText)
{
    if (!document.load_file(path.c_str())) {
        config.AddLoadFromXmlError(FileName(path));
        return {};
    }
    const pugi::xml_node channel = document.child(Processor::tagChannel);
    if (!channel)
        report.Error(FileName(path) + noChannelText);
    return channel;
}

// The value type a scene or link entry gets for its target: text for an
// object reference, the data point's own type otherwise; none for others.
inline std::optional<AmoValueType> TargetValueType(const AmoObject& object)
{
    if (object.IsTypeOf(AmoType::ObjectRef))
        return AmoValueType_String;
    if (auto dp = dynamic_cast<const AmoDP*>(&object))
        return dp->GetValueType();
    return std::nullopt;
}

} // namespace Lurn::FunctionChannels

namespace Lurn::FunctionChannels {

// A timer, switch-time or switch-time-set channel after the opening steps
// of its reader: the parsed file, its channel element and the channel.
struct OpenedChannel {
    enum class State { Failed, Finished, Configure };
    State state = State::Failed;
    pugi::xml_document document;
    pugi::xml_node channelNode;
    std::shared_ptr<AmoChannel> channel;
    std::string logicalName;
};

// Parses the channel file, finds the channel, marks it with the file's
// entity id and copies the enabled and visible flags. Finished: nothing
// more to do (channel not on the device, or disabled); records are written
// under the reader's name.
void OpenTimerChannel(EboConfigLib& config, const EboConfigLib::ChannelInfo& entry, const Reporter& report,
                      const char* startText, const char* disabledPrefix, OpenedChannel& opened);

} // namespace Lurn::FunctionChannels
