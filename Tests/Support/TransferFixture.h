/*
 * Puts a project on disk and runs a configuration object over it: the fixture writes the old
 * project and the state file, then builds a Session, which loads them in its constructor. Imports,
 * exports and API commands go through the session's platform, while its helpers read the result
 * back from the configuration object. The loaded project and the archives built here share one
 * project id, so tests tell them apart by commissioning GUID and name. Calling Start again plays a
 * restart over whatever the directories then hold.
 */
#pragma once
// A configuration object on a fresh base directory whose directory "0"
// holds a loaded project, with helpers that build project archives and
// drive imports and exports the way the host's configuration service does.

#include "ArchiveBuilder.h"
#include "DirectorySnapshot.h"
#include "ProjectXml.h"
#include "StandInFixture.h"

#include "DomJson.h"
#include "Lifecycle/EboConfigLib.h"
#include "Transfer/EboDownload.h"

#include "ArchivePipe.h"
#include "BasePlatform.h"
#include "ConfigurationService.h"

#include <chrono>
#include <future>
#include <map>
#include <optional>
#include <sstream>

namespace TransferTest {

using Callback = Lurn::Configuration::IOperationCallback;
using Bytes = TestArchive::Bytes;
namespace fs = boost::filesystem;

inline const std::string projectId = "5f0c9a4e-2b7d-4c1e-9a53-0d6e8f1b2c34";
inline const std::string oldGuid = "0b1e4d2a-6c3f-4e8a-b2d1-7f5a9c0e3d16";
inline const std::string newGuid = "7c2f1e90-3a4b-4d5c-8e6f-9a0b1c2d3e4f";

using TestSupport::Child;
using TestSupport::HasMessage;

inline std::string ProjectXml(const std::string& name)
{
    return TestSupport::ProjectFile(projectId, Child("LogicalName", name) + Child("UseLurnPortal", "false") +
                                                   Child("Plexa", "false") + Child("UseOpenVPN", "false") +
                                                   Child("RecommendedUpdatesAlways", "false"));
}

inline std::string SettingsXml(const std::string& guid)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<EboProject>\n  <Commissioning Guid=\"" + guid +
           "\" />\n</EboProject>\n";
}

// The entries of a project archive: one project file and the settings file.
inline std::vector<TestArchive::Entry> ProjectEntries(const std::string& guid, const std::string& name)
{
    // The names are relative paths, so the same entries serve as archive content and as files that
    // the fixture writes below a configuration directory.
    return {{"projects/$" + projectId + ".xml", ProjectXml(name)}, {"eboproject.vak", SettingsXml(guid)}};
}

inline Bytes ProjectArchive(const std::string& guid = newGuid, const std::string& name = "New house",
                            TestArchive::Format format = TestArchive::Format::Zip)
{
    return TestArchive::Build(format, ProjectEntries(guid, name));
}

// Every entry below the directory by relative path, with the content of files.
inline std::map<std::string, std::string> Tree(const fs::path& directory)
{
    return TestSupport::TakeSnapshot(directory, TestSupport::Folders::Listed).contents;
}

inline std::string ReadAll(std::istream& stream)
{
    std::ostringstream out;
    // An empty stream inserts nothing and sets the fail bit of out; str() still returns the empty
    // text.
    out << stream.rdbuf();
    return out.str();
}

// The platform and the configuration object, as the host holds them.
struct Session {
    explicit Session(const fs::path& base)
    {
        lib.Init(base.string().c_str());
        // The result is kept rather than asserted, so a test can start on a directory that an
        // interrupted import left and judge the outcome itself.
        created = lib.Create(&platform, "");
    }
    // Declared before lib, which is handed its address: members are destroyed in reverse order, so
    // the platform outlives the configuration object.
    Lurn::BasePlatform platform;
    Lurn::EboConfigLib lib;
    bool created = false;

    Callback& Operations() { return *platform.OperationCallback(); }
    // The cast is unchecked and holds only while GetDownload returns an EboDownload.
    Lurn::EboDownload& Download() { return static_cast<Lurn::EboDownload&>(*lib.GetDownload()); }
    std::string Guid() { return lib.GetProjectSettings().GetCommissioningGuid(); }
    bool Locked() { return lib.GetFileModificationAccess().IsLocked(); }

    bool Import(const Bytes& archive, Lurn::ErrorMessageContainer& messages,
                std::map<std::string, std::string> parameters = {}, std::size_t chunkSize = 256,
                bool administrator = true)
    {
        std::istringstream in(std::string(archive.begin(), archive.end()));
        return platform.GetConfigurationService().Import({"tester", administrator}, in,
                                                         Lurn::HttpRequest(std::move(parameters)), messages, chunkSize);
    }
    // An API command called by the system, as the host does.
    bool Api(const std::string& name, const nlohmann::json& params, nlohmann::json& answer)
    {
        // Emptied first, so a caller can reuse one answer for several commands without reading
        // members of the previous one.
        answer = nlohmann::json::object();
        return platform.GetApiCommandRegistry().Invoke(name, params, answer,
                                                       Lurn::VakApiCommand::Caller{Lurn::VakApiCommand::Caller::System, {}});
    }
    // Returns once every job posted to the worker so far has run.
    bool WaitForWorker()
    {
        std::promise<void> done;
        auto future = done.get_future();
        // A marker job: it runs after the jobs posted before it, so its signal means that they are
        // done. False means that 30 seconds passed without it.
        lib.GetWorkerThread().Post([&done] { done.set_value(); });
        return future.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    }
    Callback::ExportResult Export(Lurn::ErrorMessageContainer& messages, std::map<std::string, std::string> parameters = {},
                                  Callback::StreamContentType type = Callback::StreamContentType::Zip)
    {
        // The caller is always an administrator here. A refusal comes back as the Callback::Error
        // alternative of the result, for example while an import holds the lock.
        return platform.GetConfigurationService().Export({"tester", true}, Lurn::HttpRequest(std::move(parameters)),
                                                         Callback::RequestedContentTypes({type}), messages);
    }
};

class TransferTest : public TestSupport::StandInTest {
protected:
    TransferTest()
    {
        // Must come after the base fixture's reset of the device configuration, which would clear
        // it, and before Start, which loads the project.
        Lurn::DeviceConfig::GetInstance().relatedProjectId = projectId;
        for (const auto& entry : ProjectEntries(oldGuid, "Old house"))
            TestSupport::WriteFile(base / "0" / entry.name, entry.content);
        // With "0" active, the first accepted import ends up in "1".
        TestSupport::WriteFile(base / "activedir", "0");
        Start();
    }

    // emplace destroys a session that still exists before it builds the next, so two never work on
    // the directory at once.
    void Start() { session.emplace(base.Path()); }
    Session& S() { return *session; }

    // Declared before session, so the session is gone before its directory is removed.
    TestSupport::TempDir base;
    std::optional<Session> session;
};

} // namespace TransferTest
