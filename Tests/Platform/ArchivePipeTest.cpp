/*
 * Feeds archives built in memory to the extractor and checks the files in the target directory,
 * the error text it gives back and the messages it logs. The fixture gives each test a scratch
 * directory with an empty target inside; Run saves the bytes there, passes them on in one of four
 * ways and leaves the extractor's error in lastError. Limits, log and journal are shared by the
 * whole process, so SetUp clears the last two and keeps a copy of the limits, which TearDown puts
 * back. Tests that loop over cases clear the log or the target themselves, so that no check is met
 * by what an earlier case left.
 */
#include "ArchivePipe.h"

#include "AmoLog.h"
#include "ArchiveBuilder.h"
#include "Journal.h"
#include "StandInFixture.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>

namespace fs = boost::filesystem;
using TestSupport::LoggedError;
using TestArchive::Bytes;
using TestArchive::Entry;
using TestArchive::Format;
using TestArchive::Kind;

namespace {

const char* FormatName(Format format)
{
    switch (format) {
    case Format::Zip: return "zip";
    case Format::TarGz: return "tar.gz";
    case Format::Tar: return "tar";
    }
    // Reached only by a value outside the enum; it keeps such a value from running off the end of
    // the function.
    return "?";
}

class ArchivePipeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Tests that set limits start from this copy and change single fields, so the other limits
        // stay as they were.
        saved = Lurn::ArchivePipe::GetLimits();
        StandIn::LogSink::Instance().Clear();
        StandIn::Journal::Instance().Clear();
        fs::create_directories(target);
    }
    // Runs after a failed ASSERT as well, so a lowered limit never reaches the next test.
    void TearDown() override { Lurn::ArchivePipe::SetLimits(saved); }

    // The ways a caller hands an archive to the extractor.
    enum class Mode { File, OneChunk, ManyChunks, Unzip };

    // Gives the extractor's own result. The archive is saved in scratch, not in the target, for
    // the streamed modes too, so it never shows up in a count of the target's entries.
    bool Run(const Bytes& bytes, Mode mode)
    {
        const fs::path file = scratch / "archive.bin";
        TestArchive::Save(file, bytes);
        // The static call returns only a bool, and it leaves before lastError is cleared: after
        // this mode lastError still holds the text of the run before.
        if (mode == Mode::Unzip)
            return Lurn::ArchivePipe::UnzipArchive(file, target);
        // Lives until Run returns, so whatever its destructor removes is gone by the time the test
        // looks.
        Lurn::ArchivePipe pipe(target.string());
        lastError.clear();
        if (mode == Mode::File) {
            const bool ok = pipe.Extract(file, false);
            lastError = pipe.GetError();
            return ok;
        }
        // Chunks of 7 bytes split headers and data at odd places: 20 bytes go in as 7, 7 and 6.
        // One chunk takes the whole size; with no bytes at all the loop below makes no pass, so
        // the step of 0 does no harm.
        const std::size_t chunk = mode == Mode::OneChunk ? bytes.size() : 7;
        // A refused write ends the run as a failure, with the error kept first; Extract is then
        // not called.
        for (std::size_t at = 0; at < bytes.size(); at += chunk)
            if (!pipe.Write(bytes.data() + at, static_cast<unsigned>(std::min(chunk, bytes.size() - at))))
                return lastError = pipe.GetError(), false;
        // The empty name with true asks for the extraction of what was written above, not of a
        // file.
        const bool ok = pipe.Extract("", true);
        lastError = pipe.GetError();
        // Checked after a failed extraction as well: the spool stays for as long as the pipe does.
        EXPECT_TRUE(fs::exists(pipe.SpoolPath()));
        // The pipe got the target without a slash at its end, this call gets it with one; both
        // must lead to the same spool.
        EXPECT_EQ(pipe.SpoolPath(), Lurn::ArchivePipe::SpoolPathFor(target.string() + "/"));
        return ok;
    }

    // Must stay declared before target, whose initialiser uses it; members are built in the order
    // of their declaration.
    TestSupport::TempDir scratch;
    fs::path target = scratch / "target";
    Lurn::ArchivePipe::Limits saved;
    // Why the last run's extractor failed.
    std::string lastError;
};

// There is no entry for projects/sub, so the extractor has to make that folder for b.txt, while
// "./" is the target itself and adds nothing. Six entries result, the number the test below
// counts.
const std::vector<Entry> GOOD_ENTRIES = {
    {"./", "", Kind::Directory},
    {"projects/", "", Kind::Directory},
    {"projects/a.xml", "<a/>"},
    {"projects/sub/b.txt", std::string(200000, 'b')}, // more than one read block
    {"projects/empty.txt", ""},
    {"top.txt", "top"},
};

TEST_F(ArchivePipeTest, ExtractsGoodArchivesFromFileAndStream)
{
    const std::vector<std::pair<Mode, const char*>> modes = {
        {Mode::File, "file"}, {Mode::OneChunk, "one chunk"}, {Mode::ManyChunks, "many chunks"}, {Mode::Unzip, "unzip"}};
    for (Format format : {Format::Zip, Format::TarGz, Format::Tar}) {
        const Bytes bytes = TestArchive::Build(format, GOOD_ENTRIES);
        for (const auto& [mode, modeName] : modes) {
            SCOPED_TRACE(std::string(FormatName(format)) + ", " + modeName);
            // Without a fresh target, the files of the previous run would satisfy the checks of
            // this one.
            fs::remove_all(target);
            fs::create_directories(target);
            ASSERT_TRUE(Run(bytes, mode));
            EXPECT_EQ(TestSupport::ReadFile(target / "projects/a.xml"), "<a/>");
            EXPECT_EQ(TestSupport::ReadFile(target / "projects/sub/b.txt"), std::string(200000, 'b'));
            EXPECT_TRUE(fs::is_regular_file(target / "projects/empty.txt"));
            EXPECT_EQ(TestSupport::ReadFile(target / "top.txt"), "top");
            // Owner-only: projects hold password and PIN hashes.
            EXPECT_EQ(TestSupport::Permissions(target / "projects"), 0700u);
            // The archive gives this folder no mode, having no entry for it; a folder made only
            // for the file in it must be owner-only too.
            EXPECT_EQ(TestSupport::Permissions(target / "projects/sub"), 0700u);
            EXPECT_EQ(TestSupport::Permissions(target / "projects/a.xml"), 0600u);
            EXPECT_TRUE(lastError.empty());
            // projects, a.xml, sub, b.txt, empty.txt, top.txt: nothing else, no spool inside.
            EXPECT_EQ(TestSupport::CountEntries(target), 6u);
            // The spool beside the target is gone with the extractor.
            EXPECT_FALSE(fs::exists(target.string() + ".spool"));
        }
    }
}

TEST_F(ArchivePipeTest, OverwritesExistingFilesAndRecordsCalls)
{
    TestSupport::WriteFile(target / "top.txt", "old");
    const Bytes bytes = TestArchive::Build(Format::TarGz, GOOD_ENTRIES);
    TestArchive::Save(scratch / "a.tgz", bytes);
    {
        // The inner block ends the pipe's life before the journal is read; the last expected text
        // is the destructor's.
        Lurn::ArchivePipe pipe(target.string());
        ASSERT_TRUE(pipe.Extract((scratch / "a.tgz").string(), false));
    }
    EXPECT_EQ(TestSupport::ReadFile(target / "top.txt"), "top");
    const auto texts = StandIn::Journal::Instance().Texts();
    const std::vector<std::string> expected = {
        "ArchivePipe::ArchivePipe(" + target.string() + ")",
        "ArchivePipe::Extract(" + (scratch / "a.tgz").string() + ", false)",
        "ArchivePipe::~ArchivePipe(" + target.string() + ")",
    };
    // Compares the whole list, so an extra call, a missing one or another order fails.
    EXPECT_EQ(texts, expected);
}

// One bad entry and a part of the message that its refusal must give, looked for in both the log
// and the error text.
struct HostileCase {
    const char* label;
    Format format;
    Entry bad;
    const char* message;
    // Empty for cases that run with the saved limits; otherwise it changes a copy of them.
    std::function<void(Lurn::ArchivePipe::Limits&)> limits = nullptr;
};

TEST_F(ArchivePipeTest, RefusesHostileArchivesWithoutWritingAnything)
{
    // An absolute path, yet inside scratch, so that a file written there would be found by the
    // check below and removed with the directory.
    const std::string outside = (scratch / "abs").string();
    const auto smallTotal = [](Lurn::ArchivePipe::Limits& l) { l.maxTotalBytes = 100; };
    // good.txt uses up the one file allowed, so "second" is the first past the limit.
    const auto fewFiles = [](Lurn::ArchivePipe::Limits& l) { l.maxFiles = 1; };
    const auto noFolders = [](Lurn::ArchivePipe::Limits& l) { l.maxFolders = 0; };
    // "sub/../../x" goes one folder down and two up, so like "../x" it ends at x beside the
    // target. The oversize cases hold 1000 bytes against a limit of 100, which the 4 bytes of
    // good.txt alone would not reach.
    const std::vector<HostileCase> cases = {
        {"dot-dot", Format::TarGz, {"../x", "evil"}, "leads out of the target directory"},
        {"dot-dot zip", Format::Zip, {"../x", "evil"}, "leads out of the target directory"},
        {"inner dot-dot", Format::TarGz, {"sub/../../x", "evil"}, "leads out of the target directory"},
        {"absolute", Format::TarGz, {outside, "evil"}, "has an absolute name"},
        {"absolute zip", Format::Zip, {outside, "evil"}, "has an absolute name"},
        {"symlink", Format::TarGz, {"link", "", Kind::Symlink, "/etc"}, "is a symbolic link"},
        {"symlink zip", Format::Zip, {"link", "", Kind::Symlink, "/etc"}, "is a symbolic link"},
        {"hard link", Format::TarGz, {"hard", "", Kind::HardLink, "good.txt"}, "is a hard link"},
        {"char device", Format::TarGz, {"null", "", Kind::CharDevice}, "is a device file"},
        {"block device", Format::Tar, {"disk", "", Kind::BlockDevice}, "is a device file"},
        {"fifo", Format::TarGz, {"pipe", "", Kind::Fifo}, "is a FIFO"},
        {"control character", Format::TarGz, {"a\nb", "x"}, "has control characters in its name"},
        {"oversize", Format::TarGz, {"big", std::string(1000, 'x')}, "bytes uncompressed", smallTotal},
        {"oversize zip", Format::Zip, {"big", std::string(1000, 'x')}, "bytes uncompressed", smallTotal},
        {"too many files", Format::TarGz, {"second", "x"}, "more than 1 files", fewFiles},
        {"too many folders", Format::Zip, {"d/", "", Kind::Directory}, "more than 0 folders", noFolders},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Starts from the saved limits each time, so that a limit lowered for one case does not
        // refuse the next for the wrong reason.
        Lurn::ArchivePipe::Limits limits = saved;
        if (c.limits)
            c.limits(limits);
        Lurn::ArchivePipe::SetLimits(limits);
        StandIn::LogSink::Instance().Clear();
        // A good entry first: the bad one refuses the whole archive.
        const Bytes bytes = TestArchive::Build(c.format, {{"good.txt", "good"}, c.bad});
        // Unzip is not among the modes because it sets no lastError, which the checks below read.
        for (Mode mode : {Mode::File, Mode::ManyChunks}) {
            EXPECT_FALSE(Run(bytes, mode));
            EXPECT_TRUE(LoggedError(c.message));
            // The caller learns the reason, without the target's path.
            EXPECT_NE(lastError.find(c.message), std::string::npos) << lastError;
            EXPECT_EQ(lastError.find(target.string()), std::string::npos) << lastError;
            // good.txt comes first in the archive, so an extractor that wrote entries as it met
            // them would leave it here.
            EXPECT_EQ(TestSupport::CountEntries(target), 0u);
            EXPECT_FALSE(fs::exists(scratch / "x"));
            EXPECT_FALSE(fs::exists(outside));
        }
    }
}

// Folders do not count against the file limit, and a large archive of many
// folders extracts whole; one file past the limit refuses it before
// anything is written.
TEST_F(ArchivePipeTest, FileLimitCountsFilesNotFolders)
{
    struct Case {
        const char* label;
        int folders;
        int filesPerFolder;
        std::uint64_t maxFiles;
        bool accepted;
    };
    // On a memory file system where there is one: creating and removing
    // 50,000 entries on a busy disk takes most of a minute.
    std::optional<TestSupport::TempDir> memory;
    if (fs::is_directory("/dev/shm")) {
        memory.emplace("/dev/shm");
        // SetUp made only the target in scratch; this one comes into being in the loop below,
        // before each run.
        target = memory->path / "target";
    }
    // The first case has 10,000 folders and 40,000 files. The other two have 300 of each and
    // differ only in the limit, 300 or 299, so they mark the exact edge.
    const std::vector<Case> cases = {
        {"50,000 entries at the default limit", 10000, 4, saved.maxFiles, true},
        {"folders past the limit", 300, 1, 300, true},
        {"one file past the limit", 300, 1, 299, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<Entry> entries;
        for (int f = 0; f < c.folders; ++f) {
            // Spreads the folders over a hundred parents: folder 107 becomes p/7/f107/. The
            // parents and p itself get no entries of their own.
            const std::string folder = "p/" + std::to_string(f % 100) + "/f" + std::to_string(f) + "/";
            entries.push_back({folder, "", Kind::Directory});
            // Empty files, but one: writing and removing data blocks is what
            // costs time on disk, not the entries.
            for (int i = 0; i < c.filesPerFolder; ++i)
                entries.push_back({folder + std::to_string(i) + ".xml", f == 107 && i == 0 ? "<x/>" : ""});
        }
        Lurn::ArchivePipe::Limits limits = saved;
        limits.maxFiles = c.maxFiles;
        Lurn::ArchivePipe::SetLimits(limits);
        StandIn::LogSink::Instance().Clear();
        fs::remove_all(target);
        fs::create_directories(target);
        const Bytes bytes = TestArchive::Build(Format::Zip, entries);
        EXPECT_EQ(Run(bytes, Mode::File), c.accepted);
        if (c.accepted) {
            // The folders, the files and the hundred folders above them.
            const std::size_t expected = 1 + std::min(c.folders, 100) + c.folders * (1 + c.filesPerFolder);
            // For 300 folders of one file: 1 for p, 100 parents and 300 times 2, so 701.
            EXPECT_EQ(TestSupport::CountEntries(target), expected);
            // The only file with content; an accepted case therefore needs at least 108 folders.
            EXPECT_EQ(TestSupport::ReadFile(target / "p/7/f107/0.xml"), "<x/>");
        } else {
            EXPECT_TRUE(LoggedError("more than " + std::to_string(c.maxFiles) + " files"));
            EXPECT_EQ(TestSupport::CountEntries(target), 0u);
        }
    }
}

TEST_F(ArchivePipeTest, RefusesTruncatedCorruptAndMissingData)
{
    const Bytes zip = TestArchive::Build(Format::Zip, GOOD_ENTRIES);
    const Bytes tgz = TestArchive::Build(Format::TarGz, GOOD_ENTRIES);
    // Filled by a fixed formula, so the bytes are the same in every run.
    Bytes garbage(4096);
    for (std::size_t i = 0; i < garbage.size(); ++i)
        garbage[i] = static_cast<unsigned char>(i * 7919 % 251);
    // A damaged byte inside the compressed data of b.txt: after its local
    // header (30 bytes, the name and the extra field).
    Bytes flippedZip = zip;
    const std::string name = "projects/sub/b.txt";
    // A local header puts the name 30 bytes after its start, so the start lies 30 before the
    // match. The search finds the local header first, as the central directory, which repeats the
    // name, comes at the end of a zip.
    const auto header = std::search(zip.begin(), zip.end(), name.begin(), name.end()) - zip.begin() - 30;
    // The lengths of name and extra field are two bytes each, low byte first, at offsets 26 and
    // 28. With the 18 characters of this name and no extra field, the data starts 48 bytes after
    // the header.
    const std::size_t data = header + 30 + zip[header + 26] + 256 * zip[header + 27] + zip[header + 28] + 256 * zip[header + 29];
    // An exclusive or with a value other than zero always changes the byte.
    flippedZip[data + 2] ^= 0x55;
    const std::vector<std::pair<const char*, Bytes>> cases = {
        {"truncated zip", Bytes(zip.begin(), zip.begin() + zip.size() / 2)},
        {"truncated tar.gz", Bytes(tgz.begin(), tgz.begin() + tgz.size() / 2)},
        {"damaged zip", flippedZip},
        {"not an archive", garbage},
    };
    for (const auto& [label, bytes] : cases) {
        SCOPED_TRACE(label);
        StandIn::LogSink::Instance().Clear();
        for (Mode mode : {Mode::File, Mode::ManyChunks}) {
            EXPECT_FALSE(Run(bytes, mode));
            EXPECT_TRUE(LoggedError("Refusing"));
            EXPECT_EQ(TestSupport::CountEntries(target), 0u);
        }
    }

    Lurn::ArchivePipe nothingStreamed(target.string());
    // Nothing was written to this pipe, so there is no archive to extract, and that must be a
    // failure rather than an empty success.
    EXPECT_FALSE(nothingStreamed.Extract("", true));
    EXPECT_TRUE(LoggedError("no data was streamed"));
}

TEST_F(ArchivePipeTest, StreamPastTheArchiveLimitIsRefused)
{
    Lurn::ArchivePipe::Limits limits = saved;
    limits.maxArchiveBytes = 64;
    Lurn::ArchivePipe::SetLimits(limits);
    const Bytes bytes = TestArchive::Build(Format::TarGz, GOOD_ENTRIES);
    ASSERT_GT(bytes.size(), 64u);
    {
        Lurn::ArchivePipe pipe(target.string());
        EXPECT_TRUE(pipe.Write(bytes.data(), 60));
        // 60 and 10 make 70, past the limit of 64.
        EXPECT_FALSE(pipe.Write(bytes.data() + 60, 10));
        // This byte would fit if only the accepted 60 counted, so its refusal shows that the pipe
        // remembers the earlier one.
        EXPECT_FALSE(pipe.Write(bytes.data() + 70, 1)); // the stream stays refused
        EXPECT_FALSE(pipe.Extract("", true));
    }
    EXPECT_TRUE(LoggedError("more than 64 bytes"));
    EXPECT_EQ(TestSupport::CountEntries(target), 0u);
    EXPECT_FALSE(fs::exists(target.string() + ".spool"));
}

TEST_F(ArchivePipeTest, NeverWritesThroughLinksAlreadyInTheTarget)
{
    const fs::path outsideDir = scratch / "outside";
    TestSupport::WriteFile(outsideDir / "a.xml", "outside");
    TestSupport::WriteFile(scratch / "secret.txt", "secret");
    const Bytes bytes = TestArchive::Build(Format::TarGz, {{"top.txt", "top"}, {"projects/a.xml", "<a/>"}});

    // A link in place of a file is replaced by the file; its target stays.
    fs::create_symlink(scratch / "secret.txt", target / "top.txt");
    // A link in place of a folder refuses the extraction.
    fs::create_directory_symlink(outsideDir, target / "projects");
    // Fails only once it reaches projects: top.txt comes earlier in the archive and is already
    // written, as the checks below expect.
    EXPECT_FALSE(Run(bytes, Mode::File));
    EXPECT_TRUE(LoggedError("not a plain folder"));
    EXPECT_EQ(TestSupport::ReadFile(outsideDir / "a.xml"), "outside");
    EXPECT_EQ(TestSupport::ReadFile(scratch / "secret.txt"), "secret");
    // Looks at the path itself; reading the file alone would follow a link and not tell the two
    // apart.
    EXPECT_FALSE(fs::is_symlink(target / "top.txt"));
    EXPECT_EQ(TestSupport::ReadFile(target / "top.txt"), "top");

    // A planted spool link is replaced, not written through.
    fs::remove(target / "projects");
    fs::create_symlink(scratch / "secret.txt", target.string() + ".spool");
    // Streamed, so that the bytes pass through the spool, whose path is now a link to secret.txt.
    EXPECT_TRUE(Run(bytes, Mode::OneChunk));
    EXPECT_EQ(TestSupport::ReadFile(scratch / "secret.txt"), "secret");
    EXPECT_EQ(TestSupport::ReadFile(target / "projects/a.xml"), "<a/>");
}

} // namespace
