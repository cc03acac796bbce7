// The stand-in's own files (device configuration, user store) are replaced
// through a temporary file and a rename, never written in place or through
// a link planted where a file or its temporary file would be.

#include "StandInFixture.h"

#include "DeviceConfig.h"
#include "UserManager.h"

#include <functional>

namespace {

namespace fs = boost::filesystem;

class StandInFiles : public TestSupport::StandInTest {};

TEST_F(StandInFiles, AreReplacedByARenameAndNeverWrittenThroughALink)
{
    struct Case {
        const char* name;
        fs::path file;
        std::function<void(const std::string&)> write;
        unsigned mode;
    };
    const std::vector<Case> cases = {
        {"device configuration", Lurn::DeviceConfig::StoragePath(),
         [](const std::string& value) {
             auto& config = Lurn::DeviceConfig::GetInstance();
             config.relatedProjectId = value;
             EXPECT_TRUE(config.Save());
         },
         0644},
        {"user store", Auth::UserManager::StoreFile(),
         [](const std::string& value) {
             Auth::UserManager users;
             EXPECT_TRUE(users.AddUser(value, Auth::Project));
         },
         0600},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = c.file.parent_path();
        const fs::path victim = root.path / (std::string(c.name) + " victim");
        TestSupport::WriteFile(victim, "keep");
        fs::create_directories(folder);
        // Links where the file and where a fixed temporary name would be.
        fs::create_symlink(victim, c.file);
        fs::create_symlink(victim, c.file.string() + ".tmp");

        c.write("first");
        EXPECT_EQ(TestSupport::ReadFile(victim), "keep");
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(c.file)));
        EXPECT_NE(TestSupport::ReadFile(c.file).find("first"), std::string::npos);
        EXPECT_EQ(TestSupport::Permissions(c.file), c.mode);

        // The next write puts a new file in place: a name kept for the old
        // one still shows the old content, whole.
        const fs::path before = root.path / (std::string(c.name) + " before");
        fs::create_hard_link(c.file, before);
        c.write("second");
        EXPECT_NE(TestSupport::ReadFile(c.file).find("second"), std::string::npos);
        EXPECT_EQ(TestSupport::ReadFile(before).find("second"), std::string::npos);
        EXPECT_NE(TestSupport::ReadFile(before).find("first"), std::string::npos);
        // Nothing but the file and the planted link is left in the folder.
        EXPECT_EQ(TestSupport::CountEntries(folder), 2u);
    }
}

} // namespace
