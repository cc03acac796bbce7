#include "NonEmptyDirectory.h"

#include "StandInFixture.h"

#include <boost/filesystem/operations.hpp>

using TestSupport::TempDir;
using TestSupport::WriteFile;
namespace fs = boost::filesystem;

namespace {

// A folder with an entry is one; a link to a folder counts as the folder;
// anything else, and a folder that cannot be read, is not.
TEST(NonEmptyDirectory, FolderWithAnEntryThroughLinksToo)
{
    TempDir dir;
    WriteFile(dir.path / "full" / "a.xml", "<a/>");
    fs::create_directories(dir.path / "inner" / "sub");
    fs::create_directory(dir.path / "empty");
    fs::create_directory(dir.path / "closed");
    WriteFile(dir.path / "closed" / "a.xml", "<a/>");
    fs::permissions(dir.path / "closed", fs::perms::no_perms);
    WriteFile(dir.path / "file.xml", "<a/>");
    fs::create_directory_symlink(dir.path / "full", dir.path / "toFull");
    fs::create_directory_symlink(dir.path / "empty", dir.path / "toEmpty");
    fs::create_symlink(dir.path / "gone", dir.path / "dangling");
    const bool root = ::geteuid() == 0; // reads a folder without permissions
    const struct {
        const char* name;
        bool nonEmpty;
    } cases[] = {
        {"full", true},     {"inner", true},     {"empty", false},     {"closed", root}, {"file.xml", false},
        {"toFull", true},   {"toEmpty", false},  {"dangling", false},  {"missing", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Lurn::IsNonEmptyDirectory(dir.path / c.name), c.nonEmpty);
    }
    fs::permissions(dir.path / "closed", fs::perms::owner_all);
}

} // namespace
