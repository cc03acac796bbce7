#pragma once
// The objects that the device's software stack defines before any project
// is loaded: sub-devices with their channels and data points. The stand-in
// builds them from a JSON description:
//
//   {"subDevices": [{"name": "...", "type": "...",
//                    "channels": [{"name": "...", "type": "<channel type URN>", "urn": "...",
//                                  "dataPoints": [{"name": "...", "kind": "knx", "urn": "..."}]},
//                                 {"name": "...", "function": "Timer"}],
//                    "components": [{"name": "...", "type": "..."}]}],
//    "channelTypes": {"<channel type URN>": [{"name": "...", "kind": "device"}]},
//    "externalUrns": ["<URN of an object outside the device>"]}
//
// Data point kinds: "knx", "device", "internal", "map", "dp"; a channel's or
// a data point's optional "urn" is registered as its URN (a channel's in the
// form "urn:vak:chn:" + device name + "." + device type + ":" + channel name
// that the project's channel views use). A channel with "function" is a
// predefined function channel of that kind ("Timer", "SwitchTime",
// "SwitchTimeSet", "SceneSet", "Sequence", "FunctionTimer", "FunctionScene",
// "FunctionSequence"): its type is "de.lurn.schema.channels." + the kind,
// its data points are the fixed ones of the kind (AddFunctionChannel), and
// its "type" and "dataPoints" are not read. "channelTypes"
// gives the data points of channels that the platform creates on request;
// "components" are predefined components that a project claims;
// looking up an "externalUrns" entry creates its object reference.
// The channel types of the channels and of "channelTypes" also make the
// object model's own channel-definition library (ChannelLibrary.h): a data
// point's index is its position in its list, the first list of a type
// stays.

#include "AmoModel.h"
#include "BasePlatform.h"

#include <boost/filesystem/path.hpp>
#include <nlohmann/json.hpp>

namespace StandIn {

// The type code of a data point kind; 0 for an unknown kind.
std::uint32_t DataPointTypeFromKind(std::string_view kind);

// Creates a data point of the type code on the model, linked to its channel.
std::shared_ptr<AmoDP> CreateDataPoint(AmoDOM& dom, std::uint32_t type, const std::string& name, AmoChannel& channel);

// Adds the described sub-devices, channels and data points; raises
// std::runtime_error for a description that does not fit the form above.
void BuildDeviceStack(Lurn::BasePlatform& platform, const nlohmann::json& description);

// The same from a JSON file; false (with a level-3 log) when it cannot be read.
bool LoadDeviceStack(Lurn::BasePlatform& platform, const boost::filesystem::path& file);

} // namespace StandIn
