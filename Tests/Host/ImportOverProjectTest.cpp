// An import over a loaded project sees the device as a fresh start sees it:
// the import is accepted exactly when a fresh start on an empty device loads
// the same project, and a fresh start after an accepted import shows the
// model that the import left.

#include "ArchiveBuilder.h"
#include "DirectorySnapshot.h"
#include "MaskIds.h"
#include "SampleProject.h"
#include "StandInFixture.h"

#include "DomJson.h"

#include "ConfigurationService.h"
#include "DevicePath.h"

#include <algorithm>
#include <functional>
#include <sstream>

namespace {

namespace fs = boost::filesystem;
using Files = std::map<std::string, std::string>;

// The sample's files by path below the project directory.
Files SampleFiles()
{
    return TestSupport::TakeSnapshot(TestSupport::SampleDirectory()).contents;
}

// Replaces the text in the one file of the sample that holds it.
void Replace(Files& files, const std::string& from, const std::string& to)
{
    std::size_t changed = 0;
    for (auto& [path, content] : files)
        for (auto at = content.find(from); at != std::string::npos; at = content.find(from, at + to.size())) {
            content.replace(at, from.size(), to);
            ++changed;
        }
    ASSERT_GT(changed, 0u) << from;
}

// Leaves out an object: its file of that name and the folder of its own.
void RemoveObject(Files& files, const std::string& fileName)
{
    const std::string folder = fs::path(fileName).stem().string();
    const auto removed = std::erase_if(files, [&](const auto& file) {
        const fs::path path(file.first);
        return path.filename() == fileName ||
               std::any_of(path.begin(), path.end(), [&](const fs::path& part) { return part == folder; });
    });
    ASSERT_GT(removed, 0u) << fileName;
}

TestArchive::Bytes Archive(const Files& files)
{
    std::vector<TestArchive::Entry> entries;
    for (const auto& [path, content] : files)
        entries.emplace_back(path, content);
    return TestArchive::Build(TestArchive::Format::Zip, entries);
}

// The object model as text, without the ids a load hands out and without
// the order that they give the objects.
std::string Model(const AmoDOM& dom)
{
    return TestSupport::OrderFreeModel(Host::DomToJson(dom));
}

// Empty when the texts are equal, else their first differing lines.
std::string FirstDifference(const std::string& expected, const std::string& actual)
{
    std::istringstream left(expected), right(actual);
    std::string a, b;
    for (int line = 1;; ++line) {
        const bool leftMore = static_cast<bool>(std::getline(left, a));
        const bool rightMore = static_cast<bool>(std::getline(right, b));
        if (leftMore != rightMore || a != b)
            return "line " + std::to_string(line) + ": " + (leftMore ? a : "<end>") + " | " + (rightMore ? b : "<end>");
        if (!leftMore)
            return {};
    }
}

// A device of the sample's kind on its own base directory and device root,
// which holds the function definitions of the sample's channel types.
class Device {
public:
    Device(const fs::path& base, const fs::path& root)
    {
        StandIn::SetDeviceRoot(root);
        if (!fs::exists(root / "opt"))
            fs::copy(fs::path(EBO_SOURCE_DIR) / "Samples" / "SmallHouse.root", root, fs::copy_options::recursive);
        device.emplace(base);
        started = device->Load();
    }
    bool Import(const TestArchive::Bytes& archive, Lurn::ErrorMessageContainer& messages)
    {
        std::istringstream in(std::string(archive.begin(), archive.end()));
        const Lurn::HttpRequest request(std::map<std::string, std::string>{});
        return device->platform.GetConfigurationService().Import({"tester", true}, in, request, messages, 64 * 1024);
    }
    std::string Model() { return ::Model(*device->platform.GetDom()); }

    std::optional<TestSupport::SampleDevice> device;
    bool started = false;
};

// The same project on an empty device: placed where a start loads it.
bool FreshStartLoads(const Files& files)
{
    TestSupport::TempDir base, root;
    for (const auto& [path, content] : files)
        TestSupport::WriteFile(base / "0" / path, content);
    Lurn::DeviceConfig::GetInstance().ResetForTest();
    return Device(base.Path(), root.Path()).started;
}

class ImportOverProject : public TestSupport::StandInTest {};

TEST_F(ImportOverProject, IsAcceptedExactlyWhenAFreshStartLoadsIt)
{
    const std::string kitchen = "$ac1459de-86ec-50b7-8550-57fcef8e3c66.xml";
    const std::string kitchenSwitch = "$288b109c-dc54-523e-bd55-d912d0df1e6a.xml";
    struct Case {
        const char* name;
        std::function<void(Files&)> change;
        bool loads;
    };
    const std::vector<Case> cases = {
        {"the sample", [](Files&) {}, true},
        // A scene sets the switch of the kitchen light; the channel of the
        // new name is not on the device, so its data point stays unset.
        {"Light Kitchen renamed",
         [](Files& files) { Replace(files, "<conf:LogicalName>Light Kitchen<", "<conf:LogicalName>Light KitchenB<"); },
         false},
        // The garden timer switches the garden light.
        {"Light Garden renamed",
         [](Files& files) { Replace(files, "<conf:LogicalName>Light Garden<", "<conf:LogicalName>Light GardenB<"); },
         false},
        {"the kitchen light's switch data point left out",
         [&](Files& files) { RemoveObject(files, kitchenSwitch); }, false},
        {"the kitchen light left out", [&](Files& files) { RemoveObject(files, kitchen); }, false},
        {"the kitchen light's switch read from another group address",
         [](Files& files) { Replace(files, "<conf:ReadGroupAddress>1/0/3<", "<conf:ReadGroupAddress>1/0/9<"); }, true},
    };

    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        Files files = SampleFiles();
        test.change(files);
        const bool freshStart = FreshStartLoads(files);
        EXPECT_EQ(freshStart, test.loads);

        TestSupport::TempDir base, root;
        TestSupport::InstallSample(base.Path());
        Lurn::DeviceConfig::GetInstance().ResetForTest();
        std::string imported;
        bool accepted = false;
        {
            Device device(base.Path(), root.Path());
            ASSERT_TRUE(device.started);
            Lurn::ErrorMessageContainer messages;
            accepted = device.Import(Archive(files), messages);
            EXPECT_EQ(accepted, freshStart) << messages.ToString();
            imported = device.Model();
        }
        if (!accepted)
            continue;
        Device restarted(base.Path(), root.Path());
        EXPECT_TRUE(restarted.started);
        EXPECT_EQ(FirstDifference(imported, restarted.Model()), "");
    }
}

} // namespace
