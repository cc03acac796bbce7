/*
 * Checks the JSON print of the object model: secrets are masked, and each id listed as a child has
 * an object of its own. The tests fill a model by hand or load the sample, print it with DomToJson
 * and search the result with the helpers below. A print is a snapshot, so a test that deletes
 * objects prints again before it counts.
 */
#include "DomJson.h"

#include "SampleProject.h"
#include "StandInFixture.h"

#include "AmoModel.h"
#include "AmoProjectObjects.h"
#include "Secrets.h"

#include <set>

namespace {

using TestSupport::StandInTest;

// The ids that the printed model lists as children but holds no object for.
std::vector<std::uint32_t> ChildrenWithoutObject(const nlohmann::json& model)
{
    // All ids are gathered first, because a parent may be printed before its children. An object
    // without a children entry counts as having none, and a missing id that two parents list is
    // reported twice.
    std::set<std::uint32_t> objects;
    for (const auto& object : model["objects"])
        objects.insert(object["id"].get<std::uint32_t>());
    std::vector<std::uint32_t> missing;
    for (const auto& object : model["objects"])
        for (const auto& child : object.value("children", nlohmann::json::array()))
            if (!objects.count(child.get<std::uint32_t>()))
                missing.push_back(child.get<std::uint32_t>());
    return missing;
}

std::size_t CountOfType(const nlohmann::json& model, const std::string& type)
{
    std::size_t count = 0;
    // The comparison adds 1 for a match and 0 otherwise.
    for (const auto& object : model["objects"])
        count += object["type"] == type;
    return count;
}

// Gives the first object of that name, or null if there is none. The pointer leads into the model
// passed in, so the model must outlive it and stay unchanged.
const nlohmann::json* ObjectNamed(const nlohmann::json& model, const std::string& name)
{
    for (const auto& object : model["objects"])
        if (object["name"] == name)
            return &object;
    return nullptr;
}

TEST(Secrets, KeysPasswordsAndPinsAreSecrets)
{
    // Holding a secret word is not enough: Keyboard, Pinned and WexAuthorizationKeyName contain
    // key or pin and still print their value, while PinCode and AlarmPIN are masked. Upper and
    // lower case make no difference, as password and PortalPassword show.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"WexAuthorizationKey", true}, {"password", true}, {"PortalPassword", true}, {"PinCode", true},
        {"AlarmPIN", true},           {"key", true},      {"WexAuthorizationKeyName", false},
        {"GroupAddressStyle", false}, {"Keyboard", false}, {"Pinned", false}, {"", false}};
    for (const auto& [name, secret] : cases) {
        EXPECT_EQ(StandIn::IsSecretName(name), secret) << name;
        EXPECT_EQ(StandIn::Printable(name, "v"), secret ? "***" : "v") << name;
    }
    EXPECT_EQ(StandIn::PrintableList({{"password", "p"}, {"user", "u"}}), "password=***, user=u");
}

class Show : public StandInTest {};

TEST_F(Show, MasksSecretsInMetadataAndParameters)
{
    AmoDOM dom;
    auto part = dom.GetRoot_ptr()->GetProjectParts_ptr()->AddProjectPart_ptr("Wex", AMO_INVALID_ID);
    part->SetMetaData("WexAuthorizationKey", "s3cr3t");
    part->SetMetaData("WexAuthorizationKeyName", "Main key");
    auto channel = dom.Create<AmoChannel>(AMO_INVALID_ID, "Door");
    channel->SetParameter("Access", "PinCode", "1234");
    // The value is the word pin, but the name Mode is not secret, so it must print unchanged:
    // masking goes by the name and not by the value.
    channel->SetParameter("Access", "Mode", "pin");

    const auto model = Host::DomToJson(dom);
    const auto* printedPart = ObjectNamed(model, "Wex");
    ASSERT_TRUE(printedPart);
    EXPECT_EQ((*printedPart)["metadata"], nlohmann::json({{"WexAuthorizationKey", "***"},
                                                          {"WexAuthorizationKeyName", "Main key"}}));
    const auto* printedChannel = ObjectNamed(model, "Door");
    ASSERT_TRUE(printedChannel);
    EXPECT_EQ((*printedChannel)["project"]["parameterSets"]["Access"],
              nlohmann::json({{"PinCode", "***"}, {"Mode", "pin"}}));
    // The search of the whole text also finds a secret that leaked into a place other than the two
    // entries compared above.
    EXPECT_EQ(model.dump().find("s3cr3t"), std::string::npos);
    EXPECT_EQ(model.dump().find("1234"), std::string::npos);
}

// The data point views of views and mappings are objects of the model, and
// they go with their owner.
TEST_F(Show, DataPointViewContainersAreObjectsAndGoWithTheirOwner)
{
    AmoDOM dom;
    auto root = dom.GetRoot_ptr();
    auto view = root->GetChannelViews_ptr()->AddChannelView_ptr("View", 0, "t", "u", 0, "", "", AMO_INVALID_ID);
    auto mapping = root->GetChannelMappings_ptr()->AddChannelMapping_ptr("Mapping", 0, "t", "u", "", "", AMO_INVALID_ID);
    // Views and mappings share this base, so one loop checks both. Each owner has its container
    // without the test adding one, and the container is registered in the object map under its own
    // id. One data point view is added to each, which gives the two DPViews and two DPView objects
    // counted below.
    for (IAmoChannelViewBase* owner : std::initializer_list<IAmoChannelViewBase*>{view.get(), mapping.get()}) {
        SCOPED_TRACE(owner->GetObjectID());
        ASSERT_TRUE(owner->GetDPViews_ptr());
        EXPECT_EQ(dom.GetObjectMap().GetObject_ptr(owner->GetDPViews_ptr()->GetObjectID()), owner->GetDPViews_ptr());
        owner->DPViews().AddDPView_ptr("DP", 0, 0, "", -1, "", AMO_INVALID_ID);
    }
    auto model = Host::DomToJson(dom);
    EXPECT_EQ(ChildrenWithoutObject(model), std::vector<std::uint32_t>{});
    EXPECT_EQ(CountOfType(model, "DPViews"), 2u);
    EXPECT_EQ(CountOfType(model, "DPView"), 2u);

    // Only the owners are deleted here; the containers and their data point views must disappear
    // from the print with them.
    root->GetChannelViews_ptr()->DeleteAll(1);
    root->GetChannelMappings_ptr()->DeleteAll(1);
    model = Host::DomToJson(dom);
    EXPECT_EQ(CountOfType(model, "DPViews"), 0u);
    EXPECT_EQ(CountOfType(model, "DPView"), 0u);
}

TEST_F(Show, EveryChildOfTheSampleIsAnObject)
{
    TestSupport::InstallSample(root.path / "base");
    TestSupport::SampleDevice sample(root.path / "base");
    ASSERT_TRUE(sample.Load());
    auto model = Host::DomToJson(*sample.platform.GetDom());
    EXPECT_EQ(ChildrenWithoutObject(model), std::vector<std::uint32_t>{});
    EXPECT_EQ(CountOfType(model, "DPViews"), 2u); // one per channel view

    // A clear leaves no data point views behind.
    ASSERT_TRUE(sample.config.Clear(&sample.platform));
    model = Host::DomToJson(*sample.platform.GetDom());
    EXPECT_EQ(ChildrenWithoutObject(model), std::vector<std::uint32_t>{});
    EXPECT_EQ(CountOfType(model, "DPViews"), 0u);
    EXPECT_EQ(CountOfType(model, "DPView"), 0u);
}

} // namespace
