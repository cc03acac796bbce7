#include "LifecycleFixture.h"

#include "AmoProjectObjects.h"
#include "UserManager.h"

namespace LifecycleTest {
namespace {

// An object model as a loaded project leaves it, built through the stand-in.
class CleanUp : public Lifecycle {
protected:
    CleanUp()
    {
        EXPECT_TRUE(Create());
        auto dom = platform.GetDom();
        auto root = dom->GetRoot_ptr();

        device = Make<AmoDevice>(*root->GetDevices_ptr(), "Device");
        resetAndDelete = AddChannel("ResetAndDelete", {{"ResetOnEboCommisioning", "true"},
                                                       {"DeleteOnEboCommisioning", "true"},
                                                       {"ChannelViewId", "7"},
                                                       {"Other", "kept"}});
        resetAndDelete->SetParameter("Visu", "ShowTimer", "false");
        deleted = AddChannel("Deleted", {{"ResetOnEboCommisioning", "false"}, {"DeleteOnEboCommisioning", "TRUE"}});
        deletedDp = deleted->DataPoints().GetObjectIDAt(0);
        notMarked = AddChannel("LeadingBlank", {{"DeleteOnEboCommisioning", " true"}});

        deletedComponent = dom->Create<AmoComponent>(AMO_INVALID_ID, "DeletedComponent");
        deletedComponent->SetMetaData("DeleteOnEboCommisioning", "True");
        deletedComponent->parent = device;
        device->Components().Add(*deletedComponent);
        resetComponent = dom->Create<AmoComponent>(AMO_INVALID_ID, "ResetComponent");
        resetComponent->SetMetaData("ResetOnEboCommisioning", "true");
        resetComponent->parent = device;
        device->Components().Add(*resetComponent);
        auto componentChannel = dom->Create<AmoChannel>(AMO_INVALID_ID, "ComponentChannel");
        resetComponent->channels.Add(*componentChannel);
        componentChannelId = componentChannel->GetObjectID();

        // The reset component, three typed elements deep.
        AmoEnum* parent = root->GetTypedElementRoot_ptr().get();
        for (int depth = 0; depth < 3; ++depth)
            parent = Make<AmoTypedElement>(*parent, "Location" + std::to_string(depth)).get();
        parent->AddSorted(resetComponent.get(), "1");
        deepTypedElement = parent->GetObjectID();

        knxChannel = dom->Create<AmoChannel>(150000, "KNX-GA");
        knxChannel->SetEnabled(false);
        knxChannel->SetVisible(false);
        auto knx = dom->Create<AmoKnxDP>(AMO_INVALID_ID, "GA 1/2/3");
        knx->address = KNXADR{0x0A03, 0x0A04, KNXDPT{1, 1, 1}, {0x0A05}};
        knx->SetValueType(AmoValueType_Boolean);
        knx->SetOperations(7);
        knx->SetMetaData("conf:EntityId", "x");
        knxChannel->DataPoints().Add(*knx);
        knxDp = knx;

        auto varChannel = dom->Create<AmoChannel>(100000, "VAR");
        auto var = dom->Create<AmoVarDP>(AMO_INVALID_ID, "Var");
        var->SetOperations(3);
        varChannel->DataPoints().Add(*var);
        varChannel->DataPoints().Add(*componentChannel); // not a data point: skipped
        varDp = var;

        auto& applications = *root->GetApplications_ptr();
        Make<AmoApplication>(applications, "Marked")->SetMetaData("DeleteOnEboCommisioning", "true");
        Make<AmoApplication>(applications, "Capital")->SetMetaData("DeleteOnEboCommisioning", "True");

        Make<AmoObjectRef>(*root->GetObjectRefs_ptr(), "Ref");
        Make<AmoChannelRef>(*root->GetChannelRefs_ptr(), "ChannelRef");
        Make<AmoChannelConnector>(*root->GetChannelConnectors_ptr(), "Connector");
        Make<AmoChannelMapping>(*root->GetChannelMappings_ptr(), "Mapping");
        root->GetProjectParts_ptr()->AddProjectPart_ptr("Part", AMO_INVALID_ID);
        auto view = Make<AmoChannelView>(*root->GetChannelViews_ptr(), "View");
        view->dpViews = dom->Create<AmoDPViews>(AMO_INVALID_ID);
        Make<AmoDPView>(*view->dpViews, "DpView");

        auto& store = platform.GetUserManager();
        for (const auto& [name, groups] : std::vector<std::pair<std::string, std::vector<std::string>>>{
                 {"ebo", {"/EBO"}}, {"eboSystem", {"/EBO", "/System"}}, {"other", {"/Users"}}}) {
            store.AddUser(name, Auth::System);
            for (const auto& group : groups)
                store.GetUserByName(name).AddToGroup(group, Auth::System);
        }
        for (const char* name : {"unknown", "ebo", "eboSystem", "other"})
            Make<AmoUser>(*root->GetUsers_ptr(), name);

        dom->GetDataPointKnxAddressHandler().SetDataPointKnxAddressMap({{knx->GetObjectID(), knx->address}});
        config.GetProjectSettings().UpdateCommissioningGuid();
    }

    template <class T>
    std::shared_ptr<T> Make(AmoEnum& container, const std::string& name)
    {
        auto object = platform.GetDom()->Create<T>(AMO_INVALID_ID, name);
        container.AddOwned(object, std::to_string(container.GetSize() + 1));
        return object;
    }

    std::shared_ptr<AmoChannel> AddChannel(const std::string& name, std::map<std::string, std::string> marks)
    {
        auto dom = platform.GetDom();
        auto channel = dom->Create<AmoChannel>(AMO_INVALID_ID, name);
        for (auto& [key, value] : marks)
            channel->SetMetaData(key, value);
        channel->DataPoints().Add(*dom->Create<AmoKnxDP>(AMO_INVALID_ID, name + " DP"));
        device->Channels().Add(*channel);
        return channel;
    }

    void CheckUsers(bool deleteStoreUsers)
    {
        ASSERT_TRUE(config.CleanUpDomObjects(deleteStoreUsers));
        EXPECT_EQ(UserNames(), (std::vector<std::string>{"unknown", "eboSystem", "other"}));
        auto& store = platform.GetUserManager();
        EXPECT_EQ(store.GetUserByName("ebo").IsValid(), !deleteStoreUsers);
        const auto system = store.GetUserByName("eboSystem");
        EXPECT_TRUE(system.IsValid());
        EXPECT_FALSE(system.IsInGroup("/EBO"));
        EXPECT_TRUE(system.IsInGroup("/System"));
        EXPECT_TRUE(store.GetUserByName("other").IsValid());
    }

    bool Exists(std::uint32_t id) { return platform.GetDom()->GetObjectMap().Contains(id); }
    std::vector<std::string> UserNames()
    {
        std::vector<std::string> names;
        for (const auto& user : platform.GetDom()->GetRoot_ptr()->GetUsers_ptr()->GetObjects_ptr<AmoUser>())
            names.push_back(user->GetName());
        return names;
    }

    std::shared_ptr<AmoDevice> device;
    std::shared_ptr<AmoChannel> resetAndDelete, deleted, notMarked, knxChannel;
    std::shared_ptr<AmoComponent> deletedComponent, resetComponent;
    std::shared_ptr<AmoKnxDP> knxDp;
    std::shared_ptr<AmoVarDP> varDp;
    std::uint32_t deletedDp = 0, componentChannelId = 0, deepTypedElement = 0;
};

TEST_F(CleanUp, RemovesWhatTheProjectAddedAndKeepsWhatThePlatformDefines)
{
    ASSERT_TRUE(config.CleanUpDomObjects(false));
    auto root = platform.GetDom()->GetRoot_ptr();

    // Project-level containers are empty, their objects gone from the model.
    for (AmoEnum* container : std::initializer_list<AmoEnum*>{
             root->GetObjectRefs_ptr().get(), root->GetChannelRefs_ptr().get(), root->GetChannelConnectors_ptr().get(),
             root->GetChannelMappings_ptr().get(), root->GetProjectParts_ptr().get(),
             root->GetChannelViews_ptr().get(), root->GetTypedElementRoot_ptr().get()})
        EXPECT_EQ(container->GetSize(), 0u) << container->GetName();
    EXPECT_FALSE(Exists(deepTypedElement));
    for (const auto& object : platform.GetDom()->GetObjectMap().All())
        EXPECT_NE(object->GetType(), AmoType::DPView) << "a data point view stays in the model";

    // Channels: the reset mark wins; a capital deletion mark holds; a blank does not.
    EXPECT_EQ(device->Channels().Ids(),
              (std::vector<std::uint32_t>{resetAndDelete->GetObjectID(), notMarked->GetObjectID()}));
    EXPECT_FALSE(Exists(deleted->GetObjectID()));
    EXPECT_FALSE(Exists(deletedDp));
    EXPECT_FALSE(resetAndDelete->IsEnabled());
    EXPECT_FALSE(resetAndDelete->IsVisible());
    EXPECT_TRUE(resetAndDelete->GetParameterSets().empty());
    EXPECT_FALSE(resetAndDelete->GetMetaData("ChannelViewId"));
    EXPECT_EQ(resetAndDelete->GetMetaData("Other"), "kept");
    EXPECT_EQ(resetAndDelete->GetMetaData("ResetOnEboCommisioning"), "true");
    EXPECT_EQ(resetAndDelete->DataPoints().GetCount(), 1u);
    EXPECT_TRUE(notMarked->IsEnabled());
    EXPECT_EQ(Calls("Sequences::Set::ClearChannelSequence"), 1u);

    // Components: the deleted one is gone, the reset one stays without channels.
    EXPECT_FALSE(Exists(deletedComponent->GetObjectID()));
    EXPECT_EQ(device->Components().Ids(), std::vector<std::uint32_t>{resetComponent->GetObjectID()});
    EXPECT_EQ(resetComponent->channels.GetCount(), 0u);
    EXPECT_FALSE(Exists(componentChannelId));
    EXPECT_FALSE(resetComponent->IsEnabled());

    // The special channels: enabled and visible, their data points reset.
    EXPECT_TRUE(knxChannel->IsEnabled());
    EXPECT_TRUE(knxChannel->IsVisible());
    EXPECT_EQ(knxDp->address, KNXADR{});
    EXPECT_FALSE(knxDp->IsEnabled());
    EXPECT_EQ(knxDp->GetValueType(), AmoValueType_Unset);
    EXPECT_EQ(knxDp->GetOperations(), 0);
    EXPECT_TRUE(knxDp->MetaData().empty());
    EXPECT_FALSE(varDp->IsEnabled());
    EXPECT_EQ(varDp->GetOperations(), 0);

    // Applications: only the exact mark deletes.
    std::vector<std::string> applications;
    for (const auto& app : root->GetApplications_ptr()->GetObjects_ptr<AmoApplication>())
        applications.push_back(app->GetName());
    EXPECT_EQ(applications, std::vector<std::string>{"Capital"});
    EXPECT_TRUE(Logged("Deleting app object Marked with ID "));

    EXPECT_TRUE(platform.GetDom()->GetDataPointKnxAddressHandler().Map().empty());
    EXPECT_EQ(config.GetProjectSettings().GetCommissioningGuid(), "");

    const auto calls = StandIn::Journal::Instance().Texts();
    auto position = [&calls](const std::string& text) {
        return std::find(calls.begin(), calls.end(), text) - calls.begin();
    };
    EXPECT_LT(position("IBasePlatform::SetCleanUpDone(false)"), position("IBasePlatform::PrepareCleanUp()"));
    EXPECT_LT(position("IBasePlatform::NotifyCleanUpStart()"), position("IDomAccess::FinishConfiguration()"));
    EXPECT_LT(position("IDomAccess::FinishConfiguration()"), position("IBasePlatform::SetCleanUpDone(true)"));
}

// The planning tool's users lose their user object; system users only leave
// "/EBO"; the store entry goes only when asked.
TEST_F(CleanUp, PlanningToolUsersKeepTheirStoreEntry)
{
    CheckUsers(false);
}

TEST_F(CleanUp, PlanningToolUsersLoseTheirStoreEntry)
{
    CheckUsers(true);
}

// A clean-up whose user store cannot be written still runs to its end, but
// answers false with an error: the next start would show the old users.
TEST_F(CleanUp, AStoreThatCannotBeWrittenFailsTheCleanUp)
{
    TestSupport::FailStoreWrites(platform.GetUserManager());
    EXPECT_FALSE(config.CleanUpDomObjects(true));
    EXPECT_EQ(UserNames(), (std::vector<std::string>{"unknown", "eboSystem", "other"}));
    EXPECT_TRUE(TestSupport::LoggedError("Failed to write the user store"));
}

TEST_F(CleanUp, StopsWithoutObjectModel)
{
    struct Case {
        bool Lurn::BasePlatform::*flag;
        const char* text;
    } cases[] = {{&Lurn::BasePlatform::noDom, "Failed to get DOM pointer!"},
                 {&Lurn::BasePlatform::noRoot, "Failed to get Root pointer!"},
                 {&Lurn::BasePlatform::noDevices, "Failed to get RootDevices pointer!"}};
    for (const auto& c : cases) {
        StandIn::Journal::Instance().Clear();
        platform.*c.flag = true;
        EXPECT_FALSE(config.CleanUpDomObjects(true));
        EXPECT_TRUE(Logged(c.text));
        EXPECT_EQ(Calls("IBasePlatform::SetCleanUpDone"), 0u);
        platform.*c.flag = false;
    }
    EXPECT_EQ(device->Channels().GetCount(), 3u);
}

TEST_F(CleanUp, EmptyModelWithoutSpecialChannels)
{
    Lurn::BasePlatform empty;
    Lurn::EboConfigLib fresh;
    fresh.Init(Base().string().c_str());
    ASSERT_TRUE(fresh.Create(&empty, ""));
    fresh.GetProjectSettings().UpdateCommissioningGuid();
    EXPECT_TRUE(fresh.CleanUpDomObjects(false));
    EXPECT_EQ(fresh.GetProjectSettings().GetCommissioningGuid(), "");
    for (const char* text : {"Unable to clean up KNX-GA channel. There is no one.",
                             "Unable to clean up VAR channel. There is no one."}) {
        const auto records = StandIn::LogSink::Instance().Find(text);
        ASSERT_EQ(records.size(), 1u) << text;
        EXPECT_EQ(records[0].level, 0);
    }
}

} // namespace
} // namespace LifecycleTest
