#include "Core/WriteMark.h"

#include "TempFile.h"
#include "TestFiles.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

namespace {

namespace fs = boost::filesystem;

// The mark is made once per load: a later write does not look for it again,
// the next load asks for it again, and a folder that took no mark is tried
// again at the next write.
TEST(WriteMark, IsMadeOncePerLoadAndTriedAgainWhereItFailed)
{
    TestSupport::TempDir dir;
    const fs::path directory = dir.Path() / "0";
    const fs::path mark = directory / Lurn::TempFile::writesMark;
    Lurn::WriteMark writes;
    EXPECT_FALSE(writes.Ensure()); // no load has named a directory

    writes.Directory(directory);
    EXPECT_FALSE(writes.Ensure()); // the folder cannot take it
    fs::create_directories(directory);
    EXPECT_TRUE(writes.Ensure());
    EXPECT_TRUE(fs::is_regular_file(mark));
    EXPECT_EQ(fs::file_size(mark), 0u);

    fs::remove(mark);
    EXPECT_FALSE(writes.Ensure());
    EXPECT_FALSE(fs::exists(mark));

    writes.Directory(directory);
    EXPECT_TRUE(writes.Ensure());
    writes.Withdraw();
    EXPECT_FALSE(fs::exists(mark));
    EXPECT_TRUE(writes.Ensure()); // withdrawn: the next write makes it again

    // A mark left from before counts as made and stays.
    writes.Directory(directory);
    EXPECT_FALSE(writes.Ensure());
    EXPECT_TRUE(fs::exists(mark));
}

TEST(WriteMark, APlantedLinkIsNotFollowed)
{
    TestSupport::TempDir dir;
    const fs::path target = dir.Path() / "elsewhere";
    fs::create_symlink(target, dir.Path() / Lurn::TempFile::writesMark);
    Lurn::WriteMark writes;
    writes.Directory(dir.Path());
    EXPECT_FALSE(writes.Ensure());
    EXPECT_FALSE(fs::exists(fs::symlink_status(target)));
}

// The mark's name is a temporary one, so that archives and copies leave it
// out, but the sweep keeps it for its caller.
TEST(WriteMark, HasATemporaryNameThatTheSweepLeaves)
{
    EXPECT_TRUE(Lurn::TempFile::IsTempName(Lurn::TempFile::writesMark));
    TestSupport::TempDir dir;
    TestSupport::WriteFile(dir.Path() / Lurn::TempFile::writesMark, "");
    TestSupport::WriteFile(dir.Path() / "deeper" / Lurn::TempFile::writesMark, "");
    EXPECT_EQ(Lurn::RemoveLeftovers(dir.Path()), std::vector<fs::path>{dir.Path() / "deeper" / Lurn::TempFile::writesMark});
    EXPECT_TRUE(fs::exists(dir.Path() / Lurn::TempFile::writesMark));
}

} // namespace
