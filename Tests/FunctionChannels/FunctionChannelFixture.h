/*
 * Gives the function-channel tests a ready configuration object, a device to carry channels and
 * helpers to write the channel files it reads. A test first adds channels and targets, then builds
 * a file from a head and its own content, hands the result to one of the Process calls and
 * inspects the data points by position. Targets are found through their URN, so they must be
 * registered before a file that names them is processed. Reports collect in one message container
 * for the life of the test.
 */
#pragma once
// A configuration object over the stand-in platform with one device that
// carries the predefined function channels, and channel files written into
// a temporary directory.

#include "StandInFixture.h"

#include "Lifecycle/EboConfigLib.h"

#include "AmoCondition.h"
#include "AmoSequences.h"
#include "AmoTimer.h"
#include "BasePlatform.h"
#include "FunctionChannelStack.h"

#include <string>

namespace TestSupport {

inline const std::string TIMER = "de.lurn.schema.channels.Timer";
inline const std::string SWITCH_TIME = "de.lurn.schema.channels.SwitchTime";
inline const std::string SWITCH_TIME_SET = "de.lurn.schema.channels.SwitchTimeSet";
inline const std::string SCENE_SET = "de.lurn.schema.channels.SceneSet";
inline const std::string SEQUENCE = "de.lurn.schema.channels.Sequence";

class FunctionChannelTest : public StandInTest {
protected:
    FunctionChannelTest()
    {
        (void)config.AttachHost(&platform); // the stand-in is a platform
        config.SetErrorContainer(&messages);
        dom = platform.GetDom();
        device = dom->Create<AmoDevice>(AMO_INVALID_ID, "Own");
    }
    // The members are destroyed in reverse order, messages before config, so the configuration
    // must let go of the container first.
    ~FunctionChannelTest() override { config.SetErrorContainer(nullptr); }

    std::shared_ptr<AmoChannel> AddChannel(const std::string& name, const std::string& type)
    {
        return StandIn::AddFunctionChannel(*dom, *device, name, type);
    }

    // A plain data point with a URN, of the value type.
    std::shared_ptr<AmoDP> AddTarget(const std::string& urn, AmoValueType type)
    {
        // The name is the part after the last colon: "urn:dp:lamp" gives "lamp". Without a colon,
        // rfind returns npos, npos + 1 wraps to 0 and the whole text is the name.
        auto dp = std::make_shared<AmoDP>(AmoType::DP, dom->GetObjectMap().NewId(), urn.substr(urn.rfind(':') + 1));
        dp->container = dom->GetContainer();
        dp->SetValueType(type);
        dom->GetObjectMap().Insert(dp);
        dom->Urns().Register(urn, dp->GetObjectID());
        return dp;
    }

    // The channel file with the text below conf:Channel.
    Lurn::EboConfigLib::ChannelInfo File(const std::string& name, const std::string& channelContent)
    {
        // The name alone decides the path, so a second call with the same name in one test refers
        // to the same file.
        const auto path = files / (name + ".xml");
        WriteFile(path, "<?xml version=\"1.0\"?>\n<conf:Channel xmlns:conf=\"urn:conf\">" + channelContent +
                            "</conf:Channel>");
        return {path.string(), *device};
    }

    static std::string Head(const std::string& logicalName, bool enabled = true)
    {
        // The logical name must equal the name given to AddChannel for the channel to be found.
        // The entity ID is derived from it: "Set1" gets "e-Set1".
        return "<conf:LogicalName>" + logicalName + "</conf:LogicalName><conf:EntityId>e-" + logicalName +
               "</conf:EntityId><conf:Enabled>" + (enabled ? "true" : "false") +
               "</conf:Enabled><conf:Visible>true</conf:Visible>";
    }

    template <class T>
    std::shared_ptr<T> DataPoint(AmoChannel& channel, std::size_t position)
    {
        return channel.DataPoints().GetObjectAt_ptr<T>(position);
    }

    Lurn::BasePlatform platform;
    Lurn::EboConfigLib config;
    Lurn::ErrorMessageContainer messages;
    std::shared_ptr<AmoDOM> dom;
    std::shared_ptr<AmoDevice> device;
    TempDir files;
};

} // namespace TestSupport
