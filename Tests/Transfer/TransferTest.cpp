// Import, export, roll-back and the local backup, through the operations
// the configuration object registers with the host.

#include "TransferFixture.h"

#include "Transfer/EboProjectBackup.h"
#include "Journal.h"

#include <functional>
#include <regex>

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
        Format format = Format::TarGz;
        std::uint64_t maxTotalBytes = 0;
    };
    const std::vector<Case> cases = {
        {"parent component", {"../x", "outside"}, Format::Zip},
        {"absolute name", {"/abs", "outside"}},
        {"symbolic link", {"projects/link", "", Kind::Symlink, "/etc/passwd"}},
        {"device node", {"projects/null", "", Kind::CharDevice}},
        {"line feed in a name", {"projects/a\n/etc/passwd", "x"}, Format::Zip},
        {"oversize entry", {"projects/big.xml", std::string(4096, 'x')}, Format::Zip, 1024},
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
                           "The download directory is not reasonable. (current: ; outDir: " + (base / "1").string(),
                           SyslogSeverity::Error));
}

} // namespace
} // namespace TransferTest
