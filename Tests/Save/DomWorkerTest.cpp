#include "Save/DomWorker.h"

#include "SaveFixture.h"

#include <cstdlib>
#include <regex>

namespace SaveTest {
namespace {

using Lurn::Ebo::DomWorker;

class DomWorkerTest : public SaveFixture {
protected:
    DomWorkerTest()
    {
        devicePath = "projects/$" + projectId + "/projectparts/$" + Guid(90) + "/devices/$" + Guid(91);
        subDevicePath = "subdevices/$" + Guid(92);
        device = Make<AmoDevice>("Own");
        Register(*device, Guid(91));
        channel = Make<AmoChannel>("Switch");
        Register(*channel, Guid(1), device.get());
    }
    std::string PathOf(const AmoObject& object) const { return DomWorker(record).GetPath(object); }

    std::shared_ptr<AmoDevice> device;
    std::shared_ptr<AmoChannel> channel;
};

TEST_F(DomWorkerTest, ChannelOfTheOwnDeviceLiesInTheSubDeviceFolder)
{
    EXPECT_EQ(PathOf(*channel), devicePath + "/" + subDevicePath + "/channels/$" + Guid(1));
    auto knx = Make<AmoKnxDP>("Dp");
    Register(*knx, Guid(2), channel.get());
    EXPECT_EQ(PathOf(*knx), PathOf(*channel) + "/knxdatapoints/$" + Guid(2));
    EXPECT_EQ(PathOf(*device), devicePath);
}

// Objects below each sub-device lie in that sub-device's folder, not in the
// folder of the sub-device read last.
TEST_F(DomWorkerTest, EverySubDeviceFilesItsOwnObjects)
{
    auto first = Make<AmoDevice>("First");
    Register(*first, Guid(93));
    auto second = Make<AmoDevice>("Second");
    Register(*second, Guid(94));
    subDevicePaths = {{first->GetObjectID(), "subdevices/$" + Guid(93)}, {second->GetObjectID(), "subdevices/$" + Guid(94)}};
    subDevicePath = subDevicePaths.at(second->GetObjectID());
    auto a = Make<AmoChannel>("A");
    Register(*a, Guid(5), first.get());
    auto b = Make<AmoChannel>("B");
    Register(*b, Guid(6), second.get());
    EXPECT_EQ(PathOf(*a), devicePath + "/subdevices/$" + Guid(93) + "/channels/$" + Guid(5));
    EXPECT_EQ(PathOf(*b), devicePath + "/subdevices/$" + Guid(94) + "/channels/$" + Guid(6));
}

TEST_F(DomWorkerTest, ObjectsWithoutGuidOrParentHaveNoPath)
{
    auto orphan = Make<AmoChannel>("Orphan");
    EXPECT_EQ(PathOf(*orphan), "");
    // A GUID but no parent entry.
    Register(*orphan, Guid(3));
    EXPECT_EQ(PathOf(*orphan), "");
    // A data point below a channel that has no GUID.
    auto unfiled = Make<AmoChannel>("Unfiled");
    EXPECT_TRUE(parents.Insert(device->GetObjectID(), unfiled->GetObjectID()));
    auto dp = Make<AmoKnxDP>("Dp");
    Register(*dp, Guid(4), unfiled.get());
    EXPECT_EQ(PathOf(*unfiled), "");
    EXPECT_EQ(PathOf(*dp), "");
}

TEST_F(DomWorkerTest, GuidThatIsNoUuidNeverBecomesAPath)
{
    for (const std::string guid : {"..", "../../etc", "/etc", "a/b", "", "00000000-0000-4000-8000-00000000000/"}) {
        GuidIdBimap fresh;
        guids.swap(fresh);
        Register(*device, Guid(91));
        auto dp = Make<AmoKnxDP>("Dp");
        Register(*dp, guid, channel.get());
        Register(*channel, Guid(1));
        EXPECT_EQ(PathOf(*dp), "") << guid;
    }
    EXPECT_TRUE(Logged("is not a UUID"));
}

TEST_F(DomWorkerTest, ProjectLevelContainersAndObjectReferences)
{
    auto root = DomRoot();
    EXPECT_EQ(PathOf(*root->GetUsers_ptr()), "projects/$" + projectId);
    EXPECT_EQ(PathOf(*root->GetChannelViews_ptr()), "projects/$" + projectId);
    EXPECT_EQ(PathOf(*root->GetTypedElementRoot_ptr()), "projects/$" + projectId);
    auto refs = root->GetObjectRefs_ptr();
    EXPECT_EQ(PathOf(*refs), ".");
    auto ref = Make<AmoObjectRef>("Ref");
    Register(*ref, Guid(5), refs.get());
    EXPECT_EQ(PathOf(*ref), "./objectrefs/$" + Guid(5));

    auto element = Make<AmoTypedElement>("Kitchen");
    Register(*element, Guid(6), root->GetTypedElementRoot_ptr().get());
    auto nested = Make<AmoTypedElement>("Sink");
    Register(*nested, Guid(7), element.get());
    EXPECT_EQ(PathOf(*nested), "projects/$" + projectId + "/typedelements/$" + Guid(6) + "/typedelements/$" + Guid(7));
}

TEST_F(DomWorkerTest, FolderNames)
{
    auto owner = Make<AmoComponent>("Owner");
    struct Case {
        const char* staticMark; // metadata "StaticComponent", null for none
        bool owned;
        const char* folder;
    };
    for (const Case& c : {Case{"true", false, "components"}, Case{"True", false, "genericcomponents"},
                          Case{nullptr, false, "genericcomponents"}, Case{"True", true, "genericsubcomponents"},
                          Case{"true", true, "components"}}) {
        auto component = Make<AmoComponent>("C");
        if (c.staticMark)
            component->SetMetaData("StaticComponent", c.staticMark);
        if (c.owned)
            component->owningComponent = owner;
        EXPECT_EQ(DomWorker::FolderNameOf(*component, *device), c.folder) << (c.staticMark ? c.staticMark : "-");
    }
    auto internal = Make<AmoVarDP>("Var");
    EXPECT_EQ(DomWorker::FolderNameOf(*internal, *channel), "devicedatapoints");
    channel->SetMetaData("InternalDps", "true");
    EXPECT_EQ(DomWorker::FolderNameOf(*internal, *channel), "internaldatapoints");
    EXPECT_EQ(DomWorker::FolderNameOf(*Make<AmoDeviceDP>("Dev"), *channel), "devicedatapoints");
    EXPECT_EQ(DomWorker::FolderNameOf(*Make<AmoChannelRef>("Ref"), *owner), "channelrefs");
    EXPECT_EQ(DomWorker::FolderNameOf(*device, *owner), "");
}

TEST_F(DomWorkerTest, InsideKeepsPathsBelowTheRoot)
{
    const DomWorker worker(record);
    EXPECT_EQ(worker.Inside("projects/x"), (configRoot / "projects/x").lexically_normal());
    EXPECT_EQ(worker.Inside("./objectrefs/$a"), (configRoot / "objectrefs/$a").lexically_normal());
    for (const char* bad : {"", ".", "./", "..", "../1/projects", "projects/../..", "/etc/passwd", "a/../../b"})
        EXPECT_TRUE(worker.Inside(bad).empty()) << bad;
}

// Absolute paths are inside only when, lexically normal, they lie strictly
// below the directory; the directory may be written with a trailing separator.
TEST_F(DomWorkerTest, RelativeKeepsOnlyPathsStrictlyInside)
{
    const fs::path base = configRoot;
    const struct {
        const char* name;
        fs::path path;
        const char* relative; // empty: not inside
    } cases[] = {
        {"a file inside", base / "projects/x.xml", "projects/x.xml"},
        {"a file inside, not normal", base / "./projects/a/../x.xml", "projects/x.xml"},
        {"a folder inside", base / "objectrefs", "objectrefs"},
        {"the directory itself", base, ""},
        {"the directory with a separator", base / "", ""},
        {"the directory's parent", base.parent_path(), ""},
        {"outside", "/etc/passwd", ""},
        {"an escape by ..", base / "projects/../../1/x.xml", ""},
        {"an escape back in", base / "../0/projects/x.xml", "projects/x.xml"},
        {"a sibling with the same prefix", base.string() + "-evil/x.xml", ""},
        {"a sibling's name as a prefix", base.string() + "x", ""},
        {"a relative path", "projects/x.xml", ""},
        {"an empty path", "", ""},
    };
    for (const fs::path& root : {base, base / ""}) {
        configRoot = root;
        const DomWorker worker(record);
        for (const auto& c : cases) {
            EXPECT_EQ(worker.Relative(c.path), fs::path(c.relative)) << c.name << ", root " << root;
            EXPECT_EQ(worker.IsInside(c.path), *c.relative != 0) << c.name << ", root " << root;
        }
    }
    configRoot = base;
}

TEST_F(DomWorkerTest, GuidLookupsBothWays)
{
    const DomWorker worker(record);
    EXPECT_EQ(worker.FindGuidById(channel->GetObjectID()), Guid(1));
    EXPECT_EQ(worker.FindIdByGuid(Guid(1)), channel->GetObjectID());
    EXPECT_EQ(worker.FindIdByGuid(Guid(99)), 0u);
    EXPECT_EQ(worker.FindParentId(channel->GetObjectID()), device->GetObjectID());
    EXPECT_EQ(worker.FindParentId(device->GetObjectID()), 0u);
    EXPECT_EQ(worker.GetDomObject<AmoChannel>(Guid(1)).get(), channel.get());
    EXPECT_EQ(worker.GetDomObject<AmoUser>(Guid(1)), nullptr);
    EXPECT_TRUE(Logged("Object not found with ID = " + std::to_string(channel->GetObjectID())));
    EXPECT_EQ(worker.GetDomObject<AmoChannel>(Guid(99)), nullptr);
    EXPECT_TRUE(Logged("ID not found for GUID = " + Guid(99)));
}

TEST_F(DomWorkerTest, UrnLookupsBothWays)
{
    const std::string urn = "urn:vak:chn:Own.Server:Switch";
    Dom().Urns().Register(urn, channel->GetObjectID());
    // Neither 0 nor all ones names an object, whatever the registry holds.
    Dom().Urns().Register("urn:zero", 0);
    Dom().Urns().Register("urn:none", AMO_INVALID_ID);
    const DomWorker worker(record);
    EXPECT_EQ(worker.UrnById(channel->GetObjectID()), urn);
    EXPECT_EQ(worker.IdByUrn(urn), channel->GetObjectID());
    for (const std::uint32_t id : {0u, AMO_INVALID_ID, device->GetObjectID()})
        EXPECT_EQ(worker.UrnById(id), "") << id;
    for (const char* unknown : {"", "urn:none", "urn:vak:chn:Own.Server:Other"})
        EXPECT_EQ(worker.IdByUrn(unknown), 0u) << unknown;
    Lurn::Ebo::EboDom withoutModel = record;
    withoutModel.dom = nullptr;
    EXPECT_EQ(DomWorker(withoutModel).UrnById(channel->GetObjectID()), "");
    EXPECT_EQ(DomWorker(withoutModel).IdByUrn(urn), 0u);
}

TEST_F(DomWorkerTest, TimeStamps)
{
    EXPECT_TRUE(std::regex_match(DomWorker::GetEboCurrentDateTime(false),
                                 std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.0000000Z)")));
    const char* saved = std::getenv("TZ");
    const std::string previous = saved ? saved : "";
    setenv("TZ", "Etc/GMT-2", 1);
    tzset();
    const std::string local = DomWorker::GetEboCurrentDateTime(true);
    if (saved)
        setenv("TZ", previous.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
    EXPECT_TRUE(std::regex_match(local, std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.0000000\+0200)"))) << local;
}

} // namespace
} // namespace SaveTest
