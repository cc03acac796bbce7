#pragma once
// A project record over the stand-in platform's object model, with its own
// id maps and a configuration directory in a temporary folder, and helpers
// that give objects GUIDs and parents as a load does.

#include "Core/IEboSave.h"

#include "Core/EboProjectSettings.h"
#include "StandInFixture.h"
#include "TestGuid.h"

#include "AmoModel.h"
#include "AmoProjectObjects.h"
#include "BasePlatform.h"

#include <map>
#include <memory>
#include <string>

namespace SaveTest {

namespace fs = boost::filesystem;

using TestSupport::Guid;

inline const std::string ProjectGuid = "5f0c9a4e-2b7d-4c1e-9a53-0d6e8f1b2c34";

class SaveFixture : public TestSupport::StandInTest {
protected:
    SaveFixture()
        : configRoot(root.path / "base" / "0"), projectId(ProjectGuid),
          record{platform,    platform.GetUserManager(), platform.GetDom().get(), guids, parents, settings,
                 projectId,   configRoot,                devicePath,              subDevicePath,
                 subDevicePaths, projectPath,            projectNamespace,        users,
                 mapsLock}
    {
        fs::create_directories(configRoot / "projects");
        (void)settings.Load(configRoot); // sets the folder; no settings file yet
    }

    AmoDOM& Dom() { return *platform.GetDom(); }
    std::shared_ptr<AmoRoot> DomRoot() { return platform.GetDomRoot(); }

    // Files an object under a GUID and a parent, as the loader does.
    void Register(const AmoObject& object, const std::string& guid, const AmoObject* parent = nullptr)
    {
        EXPECT_TRUE(guids.Insert(guid, object.GetObjectID())) << guid;
        if (parent) {
            EXPECT_TRUE(parents.Insert(parent->GetObjectID(), object.GetObjectID()));
        }
    }

    template <class T, class... Args>
    std::shared_ptr<T> Make(Args&&... args)
    {
        return Dom().Create<T>(AMO_INVALID_ID, std::forward<Args>(args)...);
    }

    fs::path ProjectFolder() const { return configRoot / "projects" / ("$" + projectId); }

    Lurn::BasePlatform platform;
    fs::path configRoot;
    std::string projectId;
    std::string devicePath;
    std::string subDevicePath;
    std::map<std::uint32_t, std::string> subDevicePaths;
    std::string projectPath;      // empty: the folder the project id names
    std::string projectNamespace; // empty: the configuration namespace
    GuidIdBimap guids;
    ParentChildBimap parents;
    Lurn::EboProjectSettings settings;
    Lurn::EboUsers users; // as a load leaves them
    Lurn::ProjectMapsLock mapsLock;
    Lurn::Ebo::EboDom record;
};

} // namespace SaveTest
