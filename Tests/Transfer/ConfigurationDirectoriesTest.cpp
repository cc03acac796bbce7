/*
 * Checks how the download object chooses between the directories "0" and "1", and how the state
 * file activedir and that choice follow each other. No project is loaded: the object is built
 * directly on the test's device root. One test feeds file contents to new objects, the other
 * switches directories on a single object and reads the file back.
 */
#include "Transfer/EboDownload.h"

#include "StandInFixture.h"

#include "BasePlatform.h"

using TestSupport::ReadFile;
using TestSupport::StandInTest;
using TestSupport::WriteFile;

namespace {

class ConfigurationDirectories : public StandInTest {
protected:
    struct NoCompletion : Lurn::IEboDownloadCompleted {
        bool OnDownloadCompleted(boost::filesystem::path, Lurn::ErrorMessageContainer&) override { return false; }
    } completion;
    Lurn::BasePlatform platform;
    Lurn::MountScriptRunner mounts{"", "", "", Lurn::LxShScriptFileRunner()};
    Lurn::FileModificationAccess lock;
    Lurn::EboProjectSettings settings;
    // Declared last because it is built from the members above.
    Lurn::EboDownload download{root.path.string(), completion, platform, mounts, lock, settings};
};

TEST_F(ConfigurationDirectories, StateFileContents)
{
    struct Case {
        const char* content;
        unsigned index;
        const char* logged;
    } cases[] = {
        {"1", 1, nullptr},
        {"0", 0, nullptr},
        {"1\n", 0, "Invalid directory name in "},
        {"", 0, "activedir: ''."},
    };
    for (const auto& c : cases) {
        // A new object for each row, so that no result rests on the index the previous row left.
        Lurn::EboDownload fresh(root.path.string(), completion, platform, mounts, lock, settings);
        WriteFile(root.path / "activedir", c.content);
        fresh.SetActiveDirectoryFromStateFile();
        EXPECT_EQ(fresh.GetActiveDirectoryIndex(), c.index) << c.content;
        EXPECT_EQ(fresh.GetActiveDirectory(), root.path / (c.index ? "1" : "0"));
        EXPECT_EQ(fresh.GetInactiveDirectory(), root.path / (c.index ? "0" : "1"));
        if (c.logged) {
            EXPECT_TRUE(Logged(c.logged)) << c.content;
        }
    }
}

TEST_F(ConfigurationDirectories, ActivationRewritesStateFileAndReferencesFollow)
{
    download.SetActiveDirectoryFromStateFile(); // no file: stays on "0"
    // Held as a reference on purpose: after an activation it must show the new path, where a copy
    // would stay on "0".
    const auto& active = download.GetActiveDirectory();
    EXPECT_EQ(active, root.path / "0");
    download.ActivateInactiveDirectory();
    EXPECT_EQ(active, root.path / "1");
    EXPECT_EQ(ReadFile(root.path / "activedir"), "1");
    download.ActivateInactiveDirectory();
    EXPECT_EQ(ReadFile(root.path / "activedir"), "0");

    // Only 0 and 1 are valid; a refused index is logged and changes neither the active directory
    // nor the file.
    download.ActivateDirectory(2);
    EXPECT_TRUE(Logged("Directory index 2 invalid. Max index: 1"));
    EXPECT_EQ(download.GetActiveDirectoryIndex(), 0u);
    EXPECT_EQ(ReadFile(root.path / "activedir"), "0");
}

} // namespace
