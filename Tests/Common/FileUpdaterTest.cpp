#include "FileUpdater.h"

#include "StandInFixture.h"
#include "TempFile.h"

#include <cstring>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>

using Lurn::FileUpdater;
using TestSupport::ReadFile;
using TestSupport::TempDir;
using TestSupport::WriteFile;
namespace fs = boost::filesystem;

namespace {

std::size_t TempFiles(const fs::path& dir)
{
    std::size_t n = 0;
    for (const auto& entry : fs::directory_iterator(dir))
        n += entry.path().filename().string().find(".tmp.") != std::string::npos;
    return n;
}

TEST(FileUpdater, FinishReplacesAndLeavesNoTemporaryFile)
{
    TempDir dir;
    const auto file = dir.path / "$guid.xml";
    WriteFile(file, "old");
    ::chmod(file.c_str(), 0600);
    {
        FileUpdater updater(file);
        std::string content((std::istreambuf_iterator<char>(updater.Input())), std::istreambuf_iterator<char>());
        EXPECT_EQ(content, "old");
        updater.output << "new";
        EXPECT_TRUE(updater.Finish());
    }
    EXPECT_EQ(ReadFile(file), "new");
    EXPECT_EQ(TempFiles(dir.path), 0u);
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(FileUpdater, WithoutFinishTheOldContentStays)
{
    TempDir dir;
    const auto file = dir.path / "a.xml";
    WriteFile(file, "old");
    {
        FileUpdater updater(file);
        updater.output << "half";
    }
    EXPECT_EQ(ReadFile(file), "old");
    EXPECT_EQ(TempFiles(dir.path), 0u);
}

TEST(FileUpdater, MissingInputIsNotReplaced)
{
    TempDir dir;
    const auto file = dir.path / "missing.xml";
    {
        FileUpdater updater(file);
        EXPECT_EQ(updater.Content(), nullptr);
        EXPECT_TRUE(updater.Input().fail());
        updater.output << "x";
        EXPECT_FALSE(updater.Finish());
    }
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(TempFiles(dir.path), 0u);
}

TEST(FileUpdater, TemporaryNameStaysInFolderAndKeepsPercentInFolderNames)
{
    TempDir dir;
    const auto folder = dir.path / "100%";
    const auto file = folder / "$x.xml";
    WriteFile(file, "old");
    const auto temp = FileUpdater::MakeTempName(file);
    EXPECT_EQ(temp.parent_path(), folder);
    EXPECT_EQ(temp.filename().string().rfind("$x.tmp.", 0), 0u);
    // The archivers' pattern takes exactly such names.
    EXPECT_TRUE(Lurn::TempFile::IsTempName(temp));
    EXPECT_FALSE(Lurn::TempFile::IsTempName(folder / "$x.tmp.xml"));
    {
        FileUpdater updater(file);
        updater.output << "new";
        EXPECT_TRUE(updater.Finish());
    }
    EXPECT_EQ(ReadFile(file), "new");
}

// The name is the target's without its extension, ".tmp." and eight hex
// digits; the file name's own characters stay, so that the leftovers of a
// target are found by it, and the digits differ from name to name.
TEST(TempFile, NamesCutTheExtensionAndDiffer)
{
    const struct {
        const char* target;
        const char* prefix;
    } cases[] = {
        {"dir/a.xml", "dir/a.tmp."},   {"dir/a.b.xml", "dir/a.b.tmp."}, {"noext", "noext.tmp."},
        {"dir/.hidden", "dir/.tmp."}, {"100%/a%.xml", "100%/a%.tmp."}, {"x.", "x.tmp."},
    };
    for (const auto& c : cases) {
        const std::string name = Lurn::TempFile::MakeName(c.target).string();
        EXPECT_EQ(name.size(), std::strlen(c.prefix) + 8) << c.target;
        EXPECT_EQ(name.rfind(c.prefix, 0), 0u) << c.target;
        EXPECT_TRUE(Lurn::TempFile::IsTempNameOf(name, c.target)) << c.target;
    }
    std::set<std::string> names;
    for (int i = 0; i < 1000; ++i)
        names.insert(Lurn::TempFile::MakeName("a.xml").string());
    EXPECT_GT(names.size(), 990u);
}

TEST(FileUpdater, PlantedLinkAtATemporaryNameIsNotFollowed)
{
    TempDir dir;
    const auto file = dir.path / "a.xml";
    const auto victim = dir.path / "victim";
    WriteFile(file, "old");
    WriteFile(victim, "keep");
    // Whatever name a planted link has, the updater creates its own file.
    fs::create_symlink(victim, dir.path / "a.tmp.xxx");
    {
        FileUpdater updater(file);
        updater.output << "new";
        EXPECT_TRUE(updater.Finish());
    }
    EXPECT_EQ(ReadFile(file), "new");
    EXPECT_EQ(ReadFile(victim), "keep");
}

TEST(FileUpdater, FailedRenameRaisesAndRemovesTheTemporaryFile)
{
    TempDir dir;
    const auto file = dir.path / "a.xml";
    WriteFile(file, "old");
    FileUpdater updater(file);
    updater.output << "new";
    // A folder with content where the file was makes the rename fail.
    fs::remove(file);
    WriteFile(file / "inside", "x");
    EXPECT_THROW((void)updater.Finish(), fs::filesystem_error); // raises, answers nothing
    // Gone at once, not only with the updater.
    EXPECT_EQ(TempFiles(dir.path), 0u);
}

// Given the folder's descriptor, the updater reaches the file through it,
// not through the path, and leaves the descriptor open for its owner.
TEST(FileUpdater, FolderDescriptorIsUsedAndLeftOpen)
{
    TempDir dir;
    WriteFile(dir.path / "folder" / "a.xml", "old");
    const int folder = ::open((dir.path / "folder").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0);
    fs::rename(dir.path / "folder", dir.path / "moved");
    for (const char* content : {"new", "newer"}) {
        FileUpdater updater(folder, dir.path / "folder" / "a.xml");
        EXPECT_TRUE(updater.Input().good());
        updater.output << content;
        EXPECT_TRUE(updater.Finish());
        EXPECT_EQ(ReadFile(dir.path / "moved" / "a.xml"), content);
    }
    EXPECT_NE(::fcntl(folder, F_GETFD), -1);
    EXPECT_EQ(TempFiles(dir.path / "moved"), 0u);
    ::close(folder);
}

// Given the file's descriptor as well, the updater reads through it, not
// by the name, and leaves it open for its owner.
TEST(FileUpdater, FileDescriptorIsReadAndLeftOpen)
{
    TempDir dir;
    WriteFile(dir.path / "a.xml", "opened");
    const int folder = ::open(dir.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const int file = ::open((dir.path / "a.xml").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(folder, 0);
    ASSERT_GE(file, 0);
    WriteFile(dir.path / "b.xml", "named");
    fs::rename(dir.path / "b.xml", dir.path / "a.xml");
    {
        FileUpdater updater(folder, file, dir.path / "a.xml");
        const std::string content((std::istreambuf_iterator<char>(updater.Input())), std::istreambuf_iterator<char>());
        EXPECT_EQ(content, "opened");
        ASSERT_NE(updater.Content(), nullptr);
        EXPECT_EQ(*updater.Content(), "opened");
        updater.output << "new";
        EXPECT_TRUE(updater.Finish());
    }
    EXPECT_EQ(ReadFile(dir.path / "a.xml"), "new");
    EXPECT_NE(::fcntl(file, F_GETFD), -1);
    ::close(file);
    ::close(folder);
}

// The status given with the file's descriptor stands for the file's own:
// the replacement takes its permissions, and one that is no regular file's
// is refused as the file's would be.
TEST(FileUpdater, GivenStatusOfTheFileIsUsed)
{
    TempDir dir;
    WriteFile(dir.path / "a.xml", "opened");
    ::chmod((dir.path / "a.xml").c_str(), 0600);
    const int folder = ::open(dir.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const int file = ::open((dir.path / "a.xml").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(folder, 0);
    ASSERT_GE(file, 0);
    struct stat status {};
    ASSERT_EQ(::fstat(file, &status), 0);
    status.st_mode = S_IFREG | 0640;
    {
        FileUpdater updater(folder, file, dir.path / "a.xml", &status);
        ASSERT_NE(updater.Content(), nullptr);
        EXPECT_EQ(*updater.Content(), "opened");
        updater.output << "new";
        EXPECT_TRUE(updater.Finish());
    }
    struct stat replaced {};
    ASSERT_EQ(::stat((dir.path / "a.xml").c_str(), &replaced), 0);
    EXPECT_EQ(replaced.st_mode & 07777, 0640u);
    status.st_mode = S_IFIFO | 0640;
    ASSERT_EQ(::lseek(file, 0, SEEK_SET), 0);
    {
        FileUpdater updater(folder, file, dir.path / "a.xml", &status);
        EXPECT_EQ(updater.Content(), nullptr);
        EXPECT_FALSE(updater.Finish());
    }
    EXPECT_EQ(ReadFile(dir.path / "a.xml"), "new");
    ::close(file);
    ::close(folder);
}

// The leftovers of interrupted writes go from folders whose listing takes
// several reads, at every depth, also where a folder's listing goes on
// after a folder below it was walked; nothing else goes.
TEST(TempFile, LeftoversGoFromLargeFoldersAtEveryDepth)
{
    TempDir dir;
    const std::string padding(80, 'p');
    std::set<fs::path> temporaries;
    std::size_t kept = 0;
    for (const fs::path& folder : {dir.path, dir.path / "a", dir.path / "a" / "b", dir.path / "c"}) {
        for (int i = 0; i < 600; ++i) {
            WriteFile(folder / ("keep" + std::to_string(i) + padding + ".xml"), "kept");
            ++kept;
            if (i % 50 == 0) {
                const fs::path temporary = folder / ("$x" + std::to_string(i) + ".tmp.0123abcd");
                WriteFile(temporary, "half-written");
                temporaries.insert(temporary);
            }
        }
    }
    const auto removed = Lurn::RemoveLeftovers(dir.path);
    EXPECT_EQ(std::set<fs::path>(removed.begin(), removed.end()), temporaries);
    EXPECT_EQ(removed.size(), temporaries.size());
    std::size_t left = 0;
    for (auto it = fs::recursive_directory_iterator(dir.path); it != fs::recursive_directory_iterator(); ++it)
        left += fs::is_regular_file(it->status());
    EXPECT_EQ(left, kept);
}

} // namespace
