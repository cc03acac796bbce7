// The sample under conditions the planning tool may give it: a project file
// whose entity id is not the id in its name, and project files whose "conf"
// prefix names another namespace URI. Changes made on the device go where
// the load found the project, in the project's namespace, and a restart
// reads them back.

#include "Lifecycle/EboConfigLib.h"

#include "ChangeList.h"
#include "DirectorySnapshot.h"
#include "SampleProject.h"
#include "StandInFixture.h"

#include "AmoModel.h"
#include "AmoProjectObjects.h"
#include "BasePlatform.h"

#include <boost/filesystem/operations.hpp>
#include <sstream>

namespace {

namespace fs = boost::filesystem;
using nlohmann::json;
using TestSupport::ReadFile;
using TestSupport::WriteFile;

const std::string& project = TestSupport::SampleProjectId;
const std::string lightView = "c2e8a4f6-1b3d-4e7a-9f5c-6d2b8e0a4c17";
const std::string kitchen = "2f9a6c3e-8d1b-4e5f-9c7a-3b0e6d9f4c6c"; // a location holding the light's view
const std::string anna = "3c6f1d2e-7a4b-4e59-8b1c-2d9e5f0a7b61";

class ProjectFolder : public TestSupport::StandInTest {
protected:
    ProjectFolder() : sample(dir.path / "base") { TestSupport::InstallSample(sample.base); }

    fs::path Active() const { return sample.base / "0"; }
    fs::path ProjectFile() const { return Active() / "projects" / ("$" + project + ".xml"); }
    fs::path Project() const { return Active() / "projects" / ("$" + project); }
    // Replaces a text of the project file.
    void EditProjectFile(const std::string& from, const std::string& to) const
    {
        std::string text = ReadFile(ProjectFile());
        const auto at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        WriteFile(ProjectFile(), text.replace(at, from.size(), to));
    }
    int Change(const std::string& list)
    {
        out.str(""), err.str("");
        return Host::ApplyChanges(sample.platform, sample.config, json::parse(list), Active(), out, err);
    }
    // A restart; the texts of its messages.
    std::vector<std::string> Reload()
    {
        Lurn::ErrorMessageContainer messages;
        sample.config.SetErrorContainer(&messages);
        EXPECT_TRUE(sample.config.Refresh(&sample.platform)) << messages.ToString();
        sample.config.SetErrorContainer(nullptr);
        std::vector<std::string> texts;
        for (const auto& entry : messages.Entries())
            texts.push_back(entry.text);
        return texts;
    }
    std::shared_ptr<AmoObject> User(const std::string& name)
    {
        return sample.platform.GetDomRoot()->GetUsers_ptr()->GetObjectByName_ptr(name, AmoType::User);
    }

    TestSupport::TempDir dir;
    TestSupport::SampleDevice sample;
    std::ostringstream out, err;
};

// The device relates to the project by its logical name; the project file
// keeps the name it had, and its entity id is another one.
TEST_F(ProjectFolder, SavesDeletionsAndCreationsGoWhereTheLoadFoundTheProject)
{
    const std::string entityId = "0b7e4d2a-9c61-4f38-a5d0-6e2c8b1f4a93";
    EditProjectFile("<conf:EntityId>" + project + "</conf:EntityId>", "<conf:EntityId>" + entityId + "</conf:EntityId>");
    ASSERT_TRUE(sample.Load("Small house"));
    const auto baseline = Reload();
    const fs::path viewFile = Project() / "channelviews" / ("$" + lightView + ".xml");
    ASSERT_EQ(sample.config.GetObjectPath(User("anna").get()), (Project() / "users" / ("$" + anna + ".xml")).string());

    ASSERT_EQ(Change(R"([{"object": ")" + lightView + R"(", "entityName": "Hall light"},
                        {"object": ")" + anna + R"(", "delete": true},
                        {"create": {"kind": "user", "name": "carol", "displayName": "Carol", "passwordHash": "h"}}])"),
              0)
        << err.str();
    EXPECT_NE(ReadFile(viewFile).find("<conf:EntityName>Hall light</conf:EntityName>"), std::string::npos);
    EXPECT_FALSE(fs::exists(Project() / "users" / ("$" + anna + ".xml")));
    const fs::path carol = sample.config.GetObjectPath(User("carol").get());
    EXPECT_EQ(carol.parent_path(), Project() / "users");
    EXPECT_TRUE(fs::is_regular_file(carol)) << out.str();
    // The project file was saved in place; no folder of the entity id.
    EXPECT_NE(out.str().find("changed projects/$" + project + ".xml"), std::string::npos) << out.str();
    EXPECT_FALSE(fs::exists(Active() / "projects" / ("$" + entityId)));

    EXPECT_EQ(Reload(), baseline);
    const auto view = sample.platform.GetDomRoot()->GetChannelViews_ptr()->GetObjectByName_ptr("Light Living",
                                                                                              AmoType::ChannelView);
    ASSERT_TRUE(view);
    EXPECT_EQ(std::dynamic_pointer_cast<AmoChannelView>(view)->entityName, "Hall light");
    EXPECT_FALSE(User("anna"));
    ASSERT_TRUE(User("carol"));
    EXPECT_EQ(sample.config.GetObjectPath(User("carol").get()), carol.string());
}

// Saves keep the project root open from one to the next; a reload opens
// it again, so that a directory put in the old one's place is the one
// written, not the old one behind a descriptor kept from before.
TEST_F(ProjectFolder, SavesAfterAReloadGoIntoTheDirectoryNowAtTheRoot)
{
    ASSERT_TRUE(sample.Load());
    const fs::path viewFile = Project() / "channelviews" / ("$" + lightView + ".xml");
    const auto rename = [&](const std::string& name) {
        return Change(R"([{"object": ")" + lightView + R"(", "entityName": ")" + name + R"("}])");
    };
    ASSERT_EQ(rename("Hall light"), 0) << err.str();
    ASSERT_NE(ReadFile(viewFile).find("<conf:EntityName>Hall light</conf:EntityName>"), std::string::npos);

    const fs::path old = sample.base / "old";
    fs::rename(Active(), old);
    fs::copy(old, Active(), fs::copy_options::recursive);
    Reload();
    ASSERT_EQ(rename("Stair light"), 0) << err.str();
    EXPECT_NE(ReadFile(viewFile).find("<conf:EntityName>Stair light</conf:EntityName>"), std::string::npos);
    const fs::path oldViewFile = old / fs::path(viewFile).lexically_relative(Active());
    EXPECT_NE(ReadFile(oldViewFile).find("<conf:EntityName>Hall light</conf:EntityName>"), std::string::npos);
}

// New object files and association files carry the project's URI, and the
// restart reads them.
TEST_F(ProjectFolder, NewFilesTakeTheNamespaceOfTheProjectsFiles)
{
    const std::string uri = "urn:example:planning:conf";
    EditProjectFile("xmlns:conf=\"urn:lurn:ebo:configuration\"", "xmlns:conf=\"" + uri + "\"");
    ASSERT_TRUE(sample.Load());
    const auto baseline = Reload();
    const auto before = TestSupport::TakeSnapshot(Active()).contents;

    ASSERT_EQ(Change(R"([{"create": {"kind": "user", "name": "carol", "displayName": "Carol", "passwordHash": "h"}},
                        {"create": {"kind": "objectRef", "urn": "urn:lurn:obj:touchpanel.frontdoor"}},
                        {"object": ")" + kitchen + R"(", "dissociate": {"kind": "loc2chv", "with": ")" + lightView +
                     R"("}},
                        {"object": ")" + kitchen + R"(", "associate": {"kind": "loc2chv", "with": ")" + lightView +
                     R"(", "sortIndex": "7"}}])"),
              0)
        << err.str();
    std::size_t created = 0;
    for (const auto& [path, content] : TestSupport::TakeSnapshot(Active()).contents) {
        const std::string extension = fs::path(path).extension().string();
        if (before.count(path) || (extension != ".xml" && extension != ".assoc"))
            continue;
        ++created;
        const std::string attribute = extension == ".assoc" ? " xmlns=\"" : " xmlns:conf=\"";
        EXPECT_NE(content.find(attribute + uri + "\""), std::string::npos) << path << "\n" << content;
        EXPECT_EQ(content.find("urn:lurn:ebo:configuration"), std::string::npos) << path;
    }
    // At least the user, the reference and the new association's two files.
    EXPECT_GE(created, 4u) << out.str();

    EXPECT_EQ(Reload(), baseline);
    ASSERT_TRUE(User("carol"));
    EXPECT_FALSE(sample.config.GetObjectPath(User("carol").get()).empty());
    EXPECT_TRUE(sample.platform.GetObjectByUrn_ptr("urn:lurn:obj:touchpanel.frontdoor"));
    const auto view =
        sample.platform.GetDomRoot()->GetChannelViews_ptr()->GetObjectByName_ptr("Light Living", AmoType::ChannelView);
    ASSERT_TRUE(view);
    bool found = false;
    for (const auto& object : sample.platform.GetDom()->GetObjectMap().All())
        if (const auto* element = dynamic_cast<const AmoTypedElement*>(object.get()))
            found = found || element->GetSortIndexByID(view->GetObjectID()) == "7";
    EXPECT_TRUE(found) << "the restart reads the new association";
}

} // namespace
