// The link data point's inputs and outputs written back into a channel file.

#include "ChannelFileSupport.h"

#include "AmoTimer.h"

namespace SaveTest {
namespace {

using namespace Lurn::Ebo;
using TestSupport::ReadFile;
using TestSupport::WriteFile;

class ChannelDataPoints : public SaveFixture {
protected:
    // The channel is made in the DOM's container, the same one that Point gives its data points.
    ChannelDataPoints()
    {
        channel = Make<AmoChannel>("Scenes", Dom().GetContainer());
        Register(*channel, Guid(1));
    }

    // The name is what follows the last colon, so "urn:a" is named "a". With guid 0 the point gets
    // a URN but no entry in the GUID maps, which is how a test makes a target without GUID.
    std::shared_ptr<AmoDP> Point(const std::string& urn, unsigned guid)
    {
        auto dp = std::make_shared<AmoDP>(AmoType::DP, Dom().GetObjectMap().NewId(), urn.substr(urn.rfind(':') + 1));
        dp->container = Dom().GetContainer();
        Dom().GetObjectMap().Insert(dp);
        Dom().Urns().Register(urn, dp->GetObjectID());
        if (guid)
            Register(*dp, Guid(guid));
        return dp;
    }

    // Wraps the body in a channel file with the fixture's GUID, rewrites it on disk and returns
    // the text after the first line. If there were no line break, find would give npos, and npos +
    // 1 wraps to 0, so the whole text would come back.
    std::string Rewrite(const std::string& body)
    {
        const fs::path file = configRoot / "channel.xml";
        WriteFile(file, "<conf:Channel><conf:EntityId>" + Guid(1) + "</conf:EntityId>" + body + "</conf:Channel>");
        EXPECT_TRUE(RewriteFile(ChannelDescription(), file, record));
        const std::string text = ReadFile(file);
        return text.substr(text.find('\n') + 1);
    }

    std::shared_ptr<AmoChannel> channel;
};

TEST_F(ChannelDataPoints, ControllerIsSkippedAndAMissingGuidKeepsTheFilesEntityId)
{
    auto controller = Make<AmoMapDP>("Controller", Dom().GetContainer());
    controller->mapType = 4;
    channel->DataPoints().Add(*controller);
    auto link = std::dynamic_pointer_cast<AmoMapDP>(channel->CreateLinkDp_ptr(AmoType::MapDP, 1));
    auto a = Point("urn:a", 2);
    auto b = Point("urn:b", 0); // no GUID in the id maps
    auto in = Point("urn:in", 4);
    // The order of the destinations decides which file element each one meets: the controller the
    // first, A the second, and B none.
    link->destinations.Add(*controller);
    link->destinations.Add(*a);
    link->destinations.Add(*b);
    link->sources.Add(*in);
    AMOVALUE on(AmoValueType_Boolean);
    ASSERT_TRUE(on.FromString("true"));
    // Values belong to the link and are kept per destination ID, not in the points. The boolean is
    // written as "True", although it was read from "true".
    link->SetDestinationValue(a->GetObjectID(), on);
    link->SetDestinationValue(b->GetObjectID(), AMOVALUE(std::string("7")));
    const std::string out = Rewrite(
        "<conf:InputDataPoints><conf:DataPoint Urn=\"urn:old\" EntityId=\"x\"/><conf:DataPoint Urn=\"keep\"/>"
        "</conf:InputDataPoints><conf:OutputDataPoints><conf:DataPoint Urn=\"urn:a\"/>"
        "<conf:DataPoint EntityId=\"" + Guid(9) + "\" Urn=\"urn:b\"/></conf:OutputDataPoints>");
    // The one source takes over the first element, replacing both attributes in their places. The
    // second element has no source left to meet and stays as it was.
    EXPECT_NE(out.find("\t\t<conf:DataPoint Urn=\"urn:in\" EntityId=\"" + Guid(4) + "\"/>\n"
                       "\t\t<conf:DataPoint Urn=\"keep\"/>\n"),
              std::string::npos)
        << out;
    // The first element met the controller and went; the second took A, one more was made for B.
    EXPECT_NE(out.find("\t<conf:OutputDataPoints>\n"
                       "\t\t<conf:DataPoint EntityId=\"" + Guid(2) + "\" Urn=\"urn:a\" Value=\"True\"/>\n"
                       "\t\t<conf:DataPoint Urn=\"urn:b\" Value=\"7\"/>\n"
                       "\t</conf:OutputDataPoints>"),
              std::string::npos)
        << out;
    // B's missing GUID is logged once, and its new element has no EntityId, as there was none in
    // the file to keep.
    ExpectMissingGuidRecord("urn:b", "Scenes", "Do_conf_DataPoint_15_16", 113);
}

TEST_F(ChannelDataPoints, CalendarSourceIsNotAnInputAndNoLinkMeansNoLists)
{
    auto calendar = Make<AmoCalendarDP>("Calendar");
    // The calendar gets a URN and a GUID like any other source, so it is left out of the inputs
    // for being a calendar and not for lack of data.
    Dom().Urns().Register("urn:calendar", calendar->GetObjectID());
    Register(*calendar, Guid(3));
    channel->DataPoints().Add(*calendar);
    // Without a link data point the lists are not written: the load would make one.
    std::string out = Rewrite("<conf:InputDataPoints/>");
    EXPECT_EQ(out.find("InputDataPoints"), std::string::npos) << out;
    EXPECT_EQ(out.find("OutputDataPoints"), std::string::npos) << out;

    // From here on the channel has a link, so the same rewrite now makes the lists, even from an
    // empty body.
    auto link = std::dynamic_pointer_cast<AmoMapDP>(channel->CreateLinkDp_ptr(AmoType::MapDP, 1));
    auto in = Point("urn:in", 4);
    link->sources.Add(*calendar);
    link->sources.Add(*in);
    out = Rewrite("");
    // A new element has EntityId before Urn, whereas the elements in the test above keep the order
    // of the file.
    EXPECT_NE(out.find("\t<conf:InputDataPoints>\n\t\t<conf:DataPoint EntityId=\"" + Guid(4) +
                       "\" Urn=\"urn:in\"/>\n\t</conf:InputDataPoints>"),
              std::string::npos)
        << out;
    EXPECT_EQ(out.find("urn:calendar"), std::string::npos) << out;
}

} // namespace
} // namespace SaveTest
