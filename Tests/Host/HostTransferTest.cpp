// The host program's transfer commands: an export replaces its file only
// once it is complete, and a relative device root serves every command.

#include "TransferFixture.h"

#include "StreamFile.h"

#include <cstdlib>
#include <stdexcept>

namespace {

namespace fs = boost::filesystem;
using TestSupport::ReadFile;

// Gives a few bytes, then fails as a stream whose child died would.
class BrokenBuffer : public std::streambuf {
protected:
    int_type underflow() override
    {
        if (given)
            throw std::runtime_error("the archiver died");
        given = true;
        setg(data, data, data + sizeof data);
        return traits_type::to_int_type(data[0]);
    }

private:
    char data[4] = {'p', 'a', 'r', 't'};
    bool given = false;
};

TEST(SaveStream, ReplacesTheFileOnlyOnceTheStreamEndedWell)
{
    TestSupport::TempDir dir;
    const fs::path file = dir / "export.zip";
    TestSupport::WriteFile(file, "previous export");

    BrokenBuffer buffer;
    std::istream broken(&buffer);
    EXPECT_FALSE(Host::SaveStream(file, broken));
    EXPECT_EQ(ReadFile(file), "previous export");
    EXPECT_EQ(TestSupport::CountEntries(dir.Path()), 1u); // no temporary file left

    std::istringstream good("new export");
    EXPECT_TRUE(Host::SaveStream(file, good));
    EXPECT_EQ(ReadFile(file), "new export");
    EXPECT_EQ(TestSupport::Permissions(file), 0600u); // it holds password and PIN hashes
    EXPECT_EQ(TestSupport::CountEntries(dir.Path()), 1u);
}

// A write of the file removes what a killed earlier write of it left beside
// it, and nothing of other files.
TEST(SaveStream, RemovesTheTemporariesThatAKilledWriteOfTheFileLeft)
{
    TestSupport::TempDir dir;
    const fs::path file = dir / "export.zip";
    TestSupport::WriteFile(dir / "export.tmp.0123abcd", "half an export");
    for (const char* other : {"other.tmp.0123abcd", "export.tmp.0123abcz", "export.tmp.txt"})
        TestSupport::WriteFile(dir / other, "kept");
    std::istringstream good("new export");
    EXPECT_TRUE(Host::SaveStream(file, good));
    EXPECT_FALSE(fs::exists(dir / "export.tmp.0123abcd"));
    EXPECT_EQ(TestSupport::CountEntries(dir.Path()), 4u);
}

TEST(HostProgram, ImportWithBackupAndExportUnderRelativePaths)
{
    TestSupport::TempDir work;
    TestArchive::Save(work / "project.zip", TransferTest::ProjectArchive());
    TestSupport::WriteFile(work / "export.zip", "previous export");
    const auto run = [&](const std::string& command) {
        const std::string line = "cd '" + work.Path().string() + "' && '" + EBO_HOST_PATH +
                                 "' --base base --root root --related-project " + TransferTest::projectId +
                                 " --log-level 3 " + command + " >output.txt 2>&1";
        const int status = std::system(line.c_str());
        EXPECT_EQ(status, 0) << command << ":\n" << ReadFile(work / "output.txt");
        return status == 0;
    };

    ASSERT_TRUE(run("import project.zip --backup"));
    EXPECT_TRUE(fs::is_regular_file(work / "root/opt/userdata/httpStorage" / "cHJvamVjdDEuZWJv"));

    ASSERT_TRUE(run("export export.zip"));
    std::set<std::string> names;
    for (const auto& entry : TestArchive::Read(ReadFile(work / "export.zip")))
        names.insert(entry.name);
    EXPECT_TRUE(names.count("projects/$" + TransferTest::projectId + ".xml"));
    EXPECT_EQ(TestSupport::Permissions(work / "export.zip"), 0600u);
}

} // namespace
