// Import, export, roll-back and the local backup, through the operations
// the configuration object registers with the host.

#include "TransferFixture.h"

#include "Transfer/EboProjectBackup.h"
#include "Journal.h"
#include "PathText.h"
#include "TempFile.h"

#include <algorithm>
#include <functional>
#include <regex>
#include <set>

namespace TransferTest {
namespace {

using Lurn::SyslogSeverity;
using TestArchive::Format;

TEST_F(TransferTest, ImportExportAndReimportGiveTheSameProject)
{
    ASSERT_TRUE(S().created);
    ASSERT_EQ(S().Guid(), oldGuid);

    Lurn::ErrorMessageContainer messages;
    ASSERT_TRUE(S().Import(ProjectArchive(), messages, {{"autoBackupAfterCommissioning", "TRUE"}, {"appDataReset", "True"}}))
        << messages.ToString();
    // A project without location and trade trees gets only the ordering's two messages.
    EXPECT_EQ(messages.ToString(), "LocationCollection not found in DOM.\nTradeCollection not found in DOM.");
    EXPECT_EQ(S().lib.GetDownload()->GetActiveDirectoryIndex(), 1u);
    EXPECT_EQ(TestSupport::ReadFile(base / "activedir"), "1");
    EXPECT_EQ(S().Guid(), newGuid);
    EXPECT_FALSE(S().Locked());
    EXPECT_EQ(Calls("ConfigurationService::NotifyImportStarted"), 1u);
    EXPECT_EQ(Calls("IBasePlatform::NotifyConfigurationReady"), 2u); // start-up and import
    EXPECT_EQ(Calls("IBasePlatform::ResetApplicationData"), 1u);
    const auto imported = Tree(base / "1");
    const auto model = Host::DomToJson(*S().platform.GetDom());

    // The backup store: the archive and the info file under base64 names.
    const fs::path store = root / "opt/userdata/httpStorage";
    EXPECT_TRUE(Lurn::EboProjectBackup::CheckProjectBackupExists());
    const std::string info = TestSupport::ReadFile(store / "aW5mby54bWw=");
    EXPECT_TRUE(std::regex_match(info, std::regex("<\\?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\"\\?>\n"
                                                  "<DataStorage>\n  <Projects>\n    <Project>\n"
                                                  "      <FileName>project1.ebo</FileName>\n"
                                                  "      <StoreDate>\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d:\\d\\d</StoreDate>\n"
                                                  "    </Project>\n  </Projects>\n</DataStorage>\n")))
        << info;
    TestSupport::TempDir restored;
    ASSERT_TRUE(Lurn::EboProjectBackup::RestoreLocalBackup(std::filesystem::path(restored.Path().string())));
    EXPECT_EQ(Tree(restored.Path()), imported);

    for (const auto type : {Callback::StreamContentType::Zip, Callback::StreamContentType::TarGz}) {
        SCOPED_TRACE(Lurn::to_string(type));
        Lurn::ErrorMessageContainer exportMessages;
        auto result = S().Export(exportMessages, {}, type);
        auto* stream = std::get_if<Callback::Stream>(&result);
        ASSERT_NE(stream, nullptr) << exportMessages.ToString();
        EXPECT_EQ(stream->type, type);
        EXPECT_EQ(stream->name, "export");
        EXPECT_TRUE(S().Locked()); // held by the stream
        const std::string archive = ReadAll(*stream->stream);
        stream->stream.reset();
        EXPECT_FALSE(S().Locked());

        Lurn::ErrorMessageContainer again;
        ASSERT_TRUE(S().Import(Bytes(archive.begin(), archive.end()), again)) << again.ToString();
        const auto reimported = Tree(S().lib.GetDownload()->GetActiveDirectory());
        EXPECT_EQ(reimported, imported);
        EXPECT_EQ(Host::DomToJson(*S().platform.GetDom()), model);
    }
}

TEST_F(TransferTest, ExportIsSkippedForTheCurrentGuidAndOtherwiseSent)
{
    Lurn::ErrorMessageContainer messages;
    auto result = S().Export(messages, {{"commissioningGuid", oldGuid}});
    EXPECT_TRUE(std::holds_alternative<Callback::NothingToSend>(result));
    EXPECT_TRUE(messages.Empty());
    EXPECT_EQ(Calls("Subprocess::Subprocess"), 0u);
    EXPECT_FALSE(S().Locked());

    // Another letter case is another GUID.
    std::string upper = oldGuid;
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    result = S().Export(messages, {{"commissioningGuid", upper}});
    ASSERT_TRUE(std::holds_alternative<Callback::Stream>(result)) << messages.ToString();
    // A second export waits for the first stream to end.
    auto second = S().Export(messages);
    EXPECT_TRUE(std::holds_alternative<Callback::Error>(second));
    EXPECT_TRUE(HasMessage(messages, "Project is currently being modified, EBO upload rejected.", SyslogSeverity::Error));
    // A stream destroyed before it is read ends its child and the lock.
    std::get<Callback::Stream>(result).stream.reset();
    EXPECT_FALSE(S().Locked());
}

TEST_F(TransferTest, ExportRefusalsNameTheReason)
{
    struct Case {
        const char* name;
        std::function<void()> arrange;
        const char* message;
    };
    const fs::path projects = base / "0" / "projects";
    const std::vector<Case> cases = {
        {"no project active", [&] { S().platform.configurationState = 1; },
         "No active project on the device, EBO upload rejected."},
        {"empty projects folder", [&] { fs::remove_all(projects), fs::create_directories(projects); }, "Project is empty."},
        {"projects is a file", [&] { fs::remove_all(projects), TestSupport::WriteFile(projects, "x"); },
         "Project directory does not exist or is not a directory."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        Lurn::ErrorMessageContainer messages;
        EXPECT_TRUE(std::holds_alternative<Callback::Error>(S().Export(messages)));
        EXPECT_TRUE(HasMessage(messages, c.message, SyslogSeverity::Error)) << messages.ToString();
        EXPECT_FALSE(S().Locked());
        S().platform.configurationState = 2;
    }
    EXPECT_EQ(Calls("Subprocess::Subprocess"), 0u);
}

TEST_F(TransferTest, FailedBackupStillAnnouncesTheActivation)
{
    // The store cannot be made: a file stands where its directory belongs.
    TestSupport::WriteFile(root / "opt/userdata/httpStorage", "in the way");
    Lurn::ErrorMessageContainer messages;
    EXPECT_FALSE(S().Import(ProjectArchive(), messages, {{"autoBackupAfterCommissioning", "true"}, {"appDataReset", "1"}}));
    EXPECT_EQ(S().Guid(), newGuid);
    EXPECT_EQ(TestSupport::ReadFile(base / "activedir"), "1");
    EXPECT_EQ(Calls("IBasePlatform::NotifyConfigurationReady"), 2u); // start-up and import
    EXPECT_FALSE(S().Locked());
    EXPECT_EQ(Calls("IBasePlatform::ResetApplicationData"), 0u);
}

TEST_F(TransferTest, RejectedOrBrokenProjectRollsBack)
{
    struct Case {
        const char* name;
        std::vector<TestArchive::Entry> entries;
        bool rejected;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"no projects folder", {{"eboproject.vak", SettingsXml(newGuid)}}, false,
         "Device stack rejects configuration data."},
        {"rejected by an application", ProjectEntries(newGuid, "New house"), true,
         "Some applications have rejected the new configuration. Will try to reactivate the old one."},
    };
    const auto before = Tree(base / "0");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        S().platform.checkScript.defaultResult = !c.rejected;
        Lurn::ErrorMessageContainer messages;
        EXPECT_FALSE(S().Import(TestArchive::Build(Format::TarGz, c.entries), messages));
        EXPECT_TRUE(HasMessage(messages, c.reason, SyslogSeverity::Error)) << messages.ToString();
        EXPECT_TRUE(HasMessage(messages, "Previous configuration successfully loaded.", SyslogSeverity::Debug));
        EXPECT_TRUE(HasMessage(messages, "Error(s) occurred during configuration verification.", SyslogSeverity::Error));
        EXPECT_EQ(S().lib.GetDownload()->GetActiveDirectoryIndex(), 0u);
        EXPECT_EQ(TestSupport::ReadFile(base / "activedir"), "0");
        EXPECT_FALSE(fs::exists(base / "1"));
        EXPECT_EQ(Tree(base / "0"), before);
        EXPECT_EQ(S().Guid(), oldGuid);
        EXPECT_TRUE(S().platform.runtime.IsRunning());
        EXPECT_FALSE(S().Locked());
    }
    EXPECT_EQ(Calls("IBasePlatform::ConfirmNewConfiguration"), 0u);
}

TEST_F(TransferTest, FailedRegistrationKeepsTheRegisteredTransferObject)
{
    const std::string thirdGuid = "9e4b2d71-5c3a-4f86-a0d9-2b7e6c1f8a45";
    auto* registered = S().lib.GetDownload();
    S().platform.registerResult = false;
    EXPECT_FALSE(S().lib.Create(&S().platform, ""));
    EXPECT_EQ(S().lib.GetDownload(), registered);
    EXPECT_EQ(S().platform.OperationCallback(), dynamic_cast<Callback*>(registered));

    // The platform goes on calling the registered object, and the
    // activation follows its directories: each import goes into the
    // directory that is inactive then.
    Lurn::ErrorMessageContainer messages;
    ASSERT_TRUE(S().Import(ProjectArchive(newGuid, "New house"), messages)) << messages.ToString();
    EXPECT_EQ(TestSupport::ReadFile(base / "activedir"), "1");
    ASSERT_TRUE(S().Import(ProjectArchive(thirdGuid, "Third house"), messages)) << messages.ToString();
    EXPECT_EQ(TestSupport::ReadFile(base / "activedir"), "0");
    EXPECT_EQ(S().Guid(), thirdGuid);
    EXPECT_EQ(TestSupport::ReadFile(base / "1" / "eboproject.vak"), SettingsXml(newGuid));

    // A registration that succeeds hands the directories to the new object.
    S().platform.registerResult = true;
    EXPECT_TRUE(S().lib.Create(&S().platform, ""));
    EXPECT_EQ(S().platform.OperationCallback(), dynamic_cast<Callback*>(S().lib.GetDownload()));
    ASSERT_TRUE(S().Import(ProjectArchive(newGuid, "New house"), messages)) << messages.ToString();
    EXPECT_EQ(TestSupport::ReadFile(base / "activedir"), "1");
    EXPECT_EQ(TestSupport::ReadFile(base / "0" / "eboproject.vak"), SettingsXml(thirdGuid));
}

TEST_F(TransferTest, StartFallsBackWhenTheNamedDirectoryDoesNotLoad)
{
    const std::string projectFile = "projects/$" + projectId + ".xml";
    for (const bool otherLoads : {true, false}) {
        SCOPED_TRACE(otherLoads ? "the other directory loads" : "neither loads");
        session.reset();
        TestSupport::WriteFile(base / "1" / projectFile, "<conf:Project");
        TestSupport::WriteFile(base / "1" / "eboproject.vak", SettingsXml(newGuid));
        TestSupport::WriteFile(base / "activedir", "1");
        if (!otherLoads)
            TestSupport::WriteFile(base / "0" / projectFile, "<conf:Project");
        StandIn::LogSink::Instance().Clear();
        Start();
        const std::string fellBack = "Active directory " + Lurn::Quoted(base / "1") +
                                     " does not load; fell back to the project configuration in " +
                                     Lurn::Quoted(base / "0");
        EXPECT_EQ(S().created, otherLoads);
        EXPECT_EQ(Logged(fellBack), otherLoads);
        EXPECT_EQ(TestSupport::ReadFile(base / "activedir"), otherLoads ? "0" : "1");
        EXPECT_EQ(S().lib.GetDownload()->GetActiveDirectoryIndex(), otherLoads ? 0u : 1u);
        EXPECT_EQ(S().platform.configurationState == 2, otherLoads);
        if (otherLoads) {
            EXPECT_EQ(S().Guid(), oldGuid);
        }
    }
}

TEST_F(TransferTest, ExceptionDuringActivationReactivatesThePreviousDirectory)
{
    S().platform.checkScript.hook = [](Lurn::ErrorMessageContainer&) { throw std::runtime_error("check broke"); };
    Lurn::ErrorMessageContainer messages;
    EXPECT_FALSE(S().Import(ProjectArchive(), messages));
    EXPECT_TRUE(HasMessage(messages, "Failed to load the project. Leaving configuration in unknown state.",
                           SyslogSeverity::Error));
    EXPECT_TRUE(HasMessage(messages, "Previous configuration successfully loaded.", SyslogSeverity::Debug));
    EXPECT_EQ(TestSupport::ReadFile(base / "activedir"), "0");
    EXPECT_FALSE(fs::exists(base / "1"));
    EXPECT_EQ(S().Guid(), oldGuid);
    EXPECT_TRUE(S().platform.runtime.IsRunning());
    EXPECT_FALSE(S().Locked());
}

TEST_F(TransferTest, HostileArchivesLeaveTheActiveProjectIntact)
{
    using TestArchive::Kind;
    struct Case {
        const char* name;
        TestArchive::Entry entry;
        const char* reason;
        Format format = Format::TarGz;
        std::uint64_t maxTotalBytes = 0;
    };
    const std::vector<Case> cases = {
        {"parent component", {"../x", "outside"}, "entry '../x' leads out of the target directory", Format::Zip},
        {"absolute name", {"/abs", "outside"}, "entry '/abs' has an absolute name"},
        {"symbolic link", {"projects/link", "", Kind::Symlink, "/etc/passwd"}, "entry 'projects/link' is a symbolic link"},
        {"device node", {"projects/null", "", Kind::CharDevice}, "entry 'projects/null' is a device file"},
        {"line feed in a name", {"projects/a\n/etc/passwd", "x"},
         "entry 'projects/a?/etc/passwd' has control characters in its name", Format::Zip},
        {"oversize entry", {"projects/big.xml", std::string(4096, 'x')}, "more than 1024 bytes uncompressed",
         Format::Zip, 1024},
    };
    const auto before = Tree(base / "0");
    const auto saved = Lurn::ArchivePipe::GetLimits();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto limits = saved;
        if (c.maxTotalBytes)
            limits.maxTotalBytes = c.maxTotalBytes;
        Lurn::ArchivePipe::SetLimits(limits);
        auto entries = ProjectEntries(newGuid, "New house");
        entries.push_back(c.entry);
        Lurn::ErrorMessageContainer messages;
        const bool ok = S().Import(TestArchive::Build(c.format, entries), messages);
        Lurn::ArchivePipe::SetLimits(saved);
        EXPECT_FALSE(ok);
        EXPECT_TRUE(HasMessage(messages, "Error(s) occurred during extracting.", SyslogSeverity::Error))
            << messages.ToString();
        // The answer names the entry and the reason, and no path of the device.
        EXPECT_TRUE(HasMessage(messages, std::string("Failed extracting project configuration to directory 1: ") + c.reason,
                               SyslogSeverity::Error))
            << messages.ToString();
        EXPECT_EQ(messages.ToString().find(base.Path().string()), std::string::npos) << messages.ToString();
        EXPECT_EQ(Tree(base / "0"), before);
        EXPECT_EQ(TestSupport::ReadFile(base / "activedir"), "0");
        EXPECT_FALSE(fs::exists(base / "x"));
        EXPECT_EQ(S().Guid(), oldGuid);
        EXPECT_FALSE(S().Locked());
    }
}

TEST_F(TransferTest, OnlyAnAdministratorMayImportOrExport)
{
    Lurn::ErrorMessageContainer messages;
    EXPECT_FALSE(S().Import(ProjectArchive(), messages, {}, 256, false));
    EXPECT_EQ(Calls("VakStorage::CreateDirectory"), 0u);
    EXPECT_EQ(Calls("ConfigurationService::Refused"), 1u);
    EXPECT_EQ(S().Guid(), oldGuid);
    EXPECT_FALSE(messages.Empty());
}

TEST_F(TransferTest, AbortMidStreamRemovesOnlyTheDownload)
{
    auto& ops = S().Operations();
    const Bytes archive = ProjectArchive();
    const auto half = static_cast<std::uint32_t>(archive.size() / 2);
    Lurn::ErrorMessageContainer messages;
    const Lurn::HttpRequest request;
    using State = Lurn::Configuration::OperationState;

    // An abort with no download running leaves the inactive directory alone.
    TestSupport::WriteFile(base / "1" / "keep", "roll-back data");
    EXPECT_FALSE(ops.OperImport(messages, request, State::Abort, {}));
    EXPECT_TRUE(fs::exists(base / "1" / "keep"));

    ASSERT_TRUE(ops.OperImport(messages, request, State::Start, {archive.data(), half}));
    ASSERT_TRUE(ops.OperImport(messages, request, State::Data, {archive.data() + half, 1}));
    EXPECT_FALSE(ops.OperImport(messages, request, State::Abort, {}));
    EXPECT_TRUE(HasMessage(messages, "Downloading project configuration aborted; configuration directory removed.",
                           SyslogSeverity::Error));
    EXPECT_FALSE(fs::exists(base / "1"));
    EXPECT_TRUE(S().Locked()); // until the clean-up
    // The rest of the archive after the abort is refused.
    EXPECT_FALSE(ops.OperImport(messages, request, State::Finish,
                                {archive.data() + half + 1, static_cast<std::uint32_t>(archive.size() - half - 1)}));
    EXPECT_TRUE(HasMessage(messages, "No instance of the Archive extractor present.", SyslogSeverity::Error));
    ops.OperImportCleanup();
    EXPECT_FALSE(S().Locked());
    EXPECT_EQ(TestSupport::ReadFile(base / "activedir"), "0");
    EXPECT_EQ(S().Guid(), oldGuid);

    // Unsupported states and chunks without a start.
    messages.Clear();
    EXPECT_FALSE(ops.OperImport(messages, request, static_cast<State>(7), {}));
    EXPECT_TRUE(HasMessage(messages, "State '7' on operation 'import' not supported.", SyslogSeverity::Warning));
    EXPECT_FALSE(ops.OperImport(messages, request, State::Data, {archive.data(), 1}));
    EXPECT_TRUE(HasMessage(messages,
                           "The download directory is not reasonable. (current: ; outDir: 1",
                           SyslogSeverity::Error));
}

// The three ways the active directory "0" leaves the device as an archive:
// the two exports and the local backup; each gives the archive's bytes.
std::vector<std::pair<const char*, std::function<std::string()>>> Archivers(Session& session, const fs::path& base,
                                                                            const fs::path& root)
{
    const auto exported = [&session](Callback::StreamContentType type) {
        Lurn::ErrorMessageContainer messages;
        auto result = session.Export(messages, {}, type);
        auto* stream = std::get_if<Callback::Stream>(&result);
        EXPECT_NE(stream, nullptr) << messages.ToString();
        return stream ? ReadAll(*stream->stream) : std::string();
    };
    const fs::path backup = root / "opt/userdata/httpStorage" / Lurn::EboProjectBackup::archiveName;
    const auto backedUp = [base, backup] {
        EXPECT_TRUE(Lurn::EboProjectBackup::CreateLocalBackup(std::filesystem::path((base / "0").string())));
        return TestSupport::ReadFile(backup);
    };
    return {
        {"zip export", [exported] { return exported(Callback::StreamContentType::Zip); }},
        {"tar.gz export", [exported] { return exported(Callback::StreamContentType::TarGz); }},
        {"local backup", backedUp},
    };
}

TEST_F(TransferTest, ExportAndBackupLeaveOutTemporariesAndNeverFollowLinks)
{
    const fs::path projects = base / "0" / "projects";
    // What an interrupted safe replacement leaves, and a name that only looks alike.
    TestSupport::WriteFile(projects / ("$" + projectId + ".tmp.0123abcd"), "half-written");
    TestSupport::WriteFile(projects / "notes.tmp.txt", "kept");
    // The mark that a write may have been cut short.
    TestSupport::WriteFile(base / "0" / Lurn::TempFile::writesMark, "");
    // Entry names without tar's leading "./", with their kinds.
    const auto entries = [](const std::string& archive) {
        std::map<std::string, TestArchive::Kind> kinds;
        for (const auto& entry : TestArchive::Read(archive))
            kinds[entry.name.rfind("./", 0) == 0 ? entry.name.substr(2) : entry.name] = entry.kind;
        return kinds;
    };
    const auto archivers = Archivers(S(), base.Path(), root.path);
    for (const auto& [name, archiver] : archivers) {
        SCOPED_TRACE(name);
        const auto kinds = entries(archiver());
        EXPECT_TRUE(kinds.count("projects/$" + projectId + ".xml"));
        EXPECT_TRUE(kinds.count("projects/notes.tmp.txt"));
        EXPECT_FALSE(kinds.count("projects/$" + projectId + ".tmp.0123abcd"));
        EXPECT_FALSE(kinds.count(Lurn::TempFile::writesMark));
    }

    // A link is stored as a link, never as what it points to. zip cannot
    // stream a link entry and fails instead.
    TestSupport::WriteFile(root / "secret", "SECRET");
    fs::create_symlink(root / "secret", projects / "link.xml");
    for (const auto& [name, archiver] : archivers) {
        SCOPED_TRACE(name);
        const std::string archive = archiver();
        EXPECT_EQ(archive.find("SECRET"), std::string::npos);
        if (std::string(name) != "zip export") {
            EXPECT_EQ(entries(archive)["projects/link.xml"], TestArchive::Kind::Symlink);
        }
    }
}

// An empty folder tells something (a profile with an empty channel-view
// folder gets no default views), so every archive keeps it, and the
// extractor that imports and restores them makes it again.
TEST_F(TransferTest, EmptyFoldersTravelWithEveryArchive)
{
    const fs::path project = base / "0" / "projects" / ("$" + projectId);
    fs::create_directories(project / "typedelements" / "$2f9a6c3e-8d1b-4e5f-9c7a-3b0e6d9f4c6c" / "profilechannelviews");
    fs::create_directories(project / "empty" / "nested");
    const auto original = Tree(base / "0");
    for (const auto& [name, archiver] : Archivers(S(), base.Path(), root.path)) {
        SCOPED_TRACE(name);
        TestSupport::TempDir work;
        TestSupport::WriteFile(work / "archive", archiver());
        ASSERT_TRUE(Lurn::ArchivePipe::UnzipArchive(work / "archive", work / "unpacked"));
        EXPECT_EQ(Tree(work / "unpacked"), original);
    }
}

TEST_F(TransferTest, ImportedProjectAndLocalBackupAreOwnerOnly)
{
    Lurn::ErrorMessageContainer messages;
    ASSERT_TRUE(S().Import(ProjectArchive(), messages, {{"autoBackupAfterCommissioning", "true"}}))
        << messages.ToString();
    const fs::path store = root / "opt/userdata/httpStorage";
    const std::vector<std::pair<fs::path, unsigned>> entries = {
        {base / "1", 0700u},
        {base / "1" / "projects", 0700u},
        {base / "1" / "projects" / ("$" + projectId + ".xml"), 0600u},
        {store, 0700u},
        {store / Lurn::EboProjectBackup::archiveName, 0600u},
        {store / Lurn::EboProjectBackup::infoName, 0600u},
    };
    for (const auto& [path, mode] : entries)
        EXPECT_EQ(TestSupport::Permissions(path), mode) << path;
}

TEST_F(TransferTest, StaleSpoolsGoAtTheNextStartAndAtTheNextImport)
{
    // Left by imports killed while they streamed.
    TestSupport::WriteFile(base / "0.spool", "partial");
    TestSupport::WriteFile(base / "1.spool", "partial");
    Start();
    ASSERT_TRUE(S().created);
    EXPECT_FALSE(fs::exists(base / "0.spool"));
    EXPECT_FALSE(fs::exists(base / "1.spool"));

    TestSupport::WriteFile(base / "0.spool", "partial");
    Lurn::ErrorMessageContainer messages;
    ASSERT_TRUE(S().Import(ProjectArchive(), messages)) << messages.ToString();
    EXPECT_FALSE(fs::exists(base / "0.spool"));
    EXPECT_FALSE(fs::exists(base / "1.spool"));
}

// Links planted where a write once went through a fixed temporary name, or
// at the backup's folders, are never written through: the state file and
// the project settings go through random names, and the backup is refused.
TEST_F(TransferTest, PlantedLinksAreNotWrittenThrough)
{
    const fs::path outside = root / "outside";
    const auto plant = [&](const fs::path& link, const fs::path& target) {
        fs::create_directories(link.parent_path());
        if (link.extension() == ".tmp") {
            TestSupport::WriteFile(target, "ORIGINAL");
            fs::create_symlink(target, link);
        } else {
            fs::create_directories(target);
            fs::create_directory_symlink(target, link);
        }
    };
    plant(base / "activedir.tmp", outside / "state");
    plant(root / "opt/userdata/httpStorage", outside / "store");
    const auto mode = TestSupport::Permissions(outside / "store");

    // The import activates directory 1 and so writes the state file.
    Lurn::ErrorMessageContainer messages;
    ASSERT_TRUE(S().Import(ProjectArchive(), messages)) << messages.ToString();
    EXPECT_EQ(TestSupport::ReadFile(base / "activedir"), "1");
    // A save of the project file writes the project settings.
    plant(base / "1" / "eboproject.vak.tmp", outside / "settings");
    fs::create_directories(outside / "tmp");
    const auto before = Tree(outside);
    const std::string guid = S().Guid();
    S().lib.SaveProjectData();
    EXPECT_NE(S().Guid(), guid);
    EXPECT_NE(TestSupport::ReadFile(base / "1" / "eboproject.vak").find(S().Guid()), std::string::npos);
    // The backup refuses a link at its store and at its temporary folder.
    EXPECT_FALSE(Lurn::EboProjectBackup::CreateLocalBackup(std::filesystem::path((base / "1").string())));
    fs::remove(root / "opt/userdata/httpStorage");
    fs::remove_all(root / "opt/userdata/tmp");
    plant(root / "opt/userdata/tmp", outside / "tmp");
    EXPECT_FALSE(Lurn::EboProjectBackup::CreateLocalBackup(std::filesystem::path((base / "1").string())));
    EXPECT_EQ(Tree(outside), before);
    EXPECT_EQ(TestSupport::Permissions(outside / "store"), mode);
    EXPECT_TRUE(Logged("is a symbolic link; no backup is made there."));
}

// What a kill during a replacement left goes at the next start: the
// temporaries of the active directory's files (in any folder) and of the
// project settings' older fixed name; names that only look alike and links
// stay. The mark of a write since the last start goes after them, without
// a record of its own.
TEST_F(TransferTest, TemporariesOfInterruptedWritesGoAtTheNextStart)
{
    const fs::path projects = base / "0" / "projects";
    const fs::path mark = base / "0" / Lurn::TempFile::writesMark;
    TestSupport::WriteFile(mark, "");
    const std::vector<fs::path> left = {
        projects / ("$" + projectId + ".tmp.0123abcd"),
        projects / "deeper" / "$x.tmp.fedcba98",
        projects / "deeper" / "deepest" / "$y.tmp.76543210",
        base / "0" / "eboproject.tmp.00ff00ff",
        base / "0" / "eboproject.vak.tmp",
    };
    const std::vector<fs::path> kept = {
        projects / "notes.tmp.txt",
        projects / "$x.tmp.0123abcz",
        projects / "$x.tmp.0123abc",
    };
    for (const auto& file : left)
        TestSupport::WriteFile(file, "half-written");
    for (const auto& file : kept)
        TestSupport::WriteFile(file, "kept");
    TestSupport::WriteFile(root / "elsewhere", "kept");
    fs::create_symlink(root / "elsewhere", projects / "$y.tmp.01234567");
    // A link to a folder is not entered: what lies beyond it is not the project's.
    TestSupport::WriteFile(root / "outside" / "$z.tmp.89abcdef", "kept");
    fs::create_directory_symlink(root / "outside", projects / "linked");

    StandIn::LogSink::Instance().Clear(); // the start's records alone
    Start();
    ASSERT_TRUE(S().created);
    for (const auto& file : left)
        EXPECT_FALSE(fs::exists(fs::symlink_status(file))) << file;
    for (const auto& file : kept)
        EXPECT_TRUE(fs::exists(file)) << file;
    EXPECT_TRUE(fs::is_symlink(projects / "$y.tmp.01234567"));
    EXPECT_EQ(TestSupport::ReadFile(root / "elsewhere"), "kept");
    EXPECT_TRUE(fs::exists(root / "outside" / "$z.tmp.89abcdef"));
    // Each record names its file by the full path, also two folders down,
    // and comes before the load's first record: the files are gone before
    // the load reads a folder.
    const auto records = StandIn::LogSink::Instance().Records();
    const auto at = [&records](const std::string& text) {
        return std::find_if(records.begin(), records.end(),
                            [&text](const auto& record) { return record.message.find(text) != std::string::npos; });
    };
    const auto loading = at("Loading EBO project from ");
    ASSERT_NE(loading, records.end());
    for (const auto& file : left) {
        const auto removed = at("Removed " + Lurn::Quoted(file) + ", left by an interrupted write.");
        EXPECT_NE(removed, records.end()) << file;
        EXPECT_LT(removed, loading) << file;
    }
    EXPECT_FALSE(fs::exists(fs::symlink_status(mark)));
    EXPECT_EQ(at(Lurn::TempFile::writesMark), records.end());
}

// The start walks the active directory only when a write into it may have
// been cut short since the last start: the mark of writes that every
// writer leaves, or the project settings' older temporary. Without either
// a file with a temporary's name stays.
TEST_F(TransferTest, TheStartSweepsOnlyAfterAWrite)
{
    const fs::path directory = base / "0";
    const fs::path mark = directory / Lurn::TempFile::writesMark;
    const fs::path left = directory / "projects" / "deeper" / "$x.tmp.0123abcd";
    struct Case {
        const char* name;
        std::function<void()> arrange;
        bool swept;
    };
    const std::vector<Case> cases = {
        {"no write since the last start", [] {}, false},
        {"the mark of writes", [&] { TestSupport::WriteFile(mark, ""); }, true},
        {"the settings' older temporary",
         [&] { TestSupport::WriteFile(directory / "eboproject.vak.tmp", "half-written"); }, true},
        {"a save through a hook",
         [&] {
             S().lib.SaveProjectData();
             EXPECT_TRUE(fs::is_regular_file(mark));
         },
         true},
        {"a renewed commissioning GUID",
         [&] {
             nlohmann::json answer;
             EXPECT_TRUE(S().Api("UpdateEboCommissioningGuid", nlohmann::json::object(), answer)) << answer;
             EXPECT_TRUE(fs::is_regular_file(mark));
         },
         true},
        {"a start after the start that swept", [] {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        TestSupport::WriteFile(left, "half-written"); // as if a kill cut the write short
        StandIn::LogSink::Instance().Clear();
        Start();
        ASSERT_TRUE(S().created);
        EXPECT_EQ(fs::exists(left), !c.swept);
        EXPECT_EQ(Logged("Removed " + Lurn::Quoted(left) + ", left by an interrupted write."), c.swept);
        EXPECT_FALSE(fs::exists(mark)); // the load's own run leaves none
        fs::remove(left);
    }
}

} // namespace
} // namespace TransferTest
