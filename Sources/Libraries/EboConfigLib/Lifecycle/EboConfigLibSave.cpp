// The save hooks: the platform reports changes of the object model, and the
// saver writes them into the project files under the project lock, the mark
// of writes left first (WriteMark).

#include "Lifecycle/EboConfigLib.h"

#include "Save/EboFileCreator.h"
#include "Log.h"

#include "AmoObject.h"

namespace Lurn {

namespace {

// The platform calls the hooks from its own threads, where an exception
// would end the process: a failure of the file system (a rename whose
// temporary file went, a full disk) is logged and answered as a failure.
template <class Result, class Work>
Result Guarded(const char* hook, Result failed, Work&& work)
{
    try {
        return work();
    } catch (const std::exception& e) {
        Reporter(hook).Log(LogLevel::Error,
                           std::string("[EboConfigLib::") + hook + "] Exception occurred: " + e.what());
        return failed;
    }
}

} // namespace

void EboConfigLib::SaveProjectData()
{
    if (!saver)
        return;
    auto guard = fileModificationAccess.GetWriteGuard();
    Guarded("SaveProjectData", false, [&] {
        saver->SaveCurrentProjectFile();
        return true;
    });
}

std::pair<bool, bool> EboConfigLib::SaveObjectData(const AmoObject* object)
{
    const Reporter report(__func__);
    if (!object || !saver)
        return {false, false};
    auto guard = fileModificationAccess.GetWriteGuard();
    return Guarded("SaveObjectData", std::pair{false, true}, [&]() -> std::pair<bool, bool> {
        const auto path = saver->GetObjectPath(object);
        if (!path.empty()) {
            // The first flag tells whether the rewrite worked.
            return {saver->SaveFile(path), true};
        }
        if (Ebo::EboFileCreator::IsSupported(*object)) {
            const Ebo::EboFileCreator creator(saver->GetEboDom());
            return creator.CreateFilesForObject(*object);
        }
        report.Log(LogLevel::Info, "Saving object with " + std::to_string(object->GetObjectID()) +
                                       " failed: Unable to create path to file.");
        return {false, false};
    });
}

bool EboConfigLib::DeleteObjectData(const AmoObject* object)
{
    if (!saver)
        return false;
    auto guard = fileModificationAccess.GetWriteGuard();
    return Guarded("DeleteObjectData", false, [&] { return saver->DeleteObjectData(object); });
}

bool EboConfigLib::SaveObjectAssociations(const std::vector<AssociationData>& associations)
{
    const Reporter report(__func__);
    if (!saver)
        return false;
    auto guard = fileModificationAccess.GetLockGuard();
    report.Log(LogLevel::Trace, "Updating association files.");
    mountScriptRunner.Mount(MountType::BeforeWrite);
    struct Remount {
        MountScriptRunner& runner;
        ~Remount() { runner.Mount(MountType::AfterWrite); }
    } remount{mountScriptRunner};
    // Once the storage is writable.
    (void)fileModificationAccess.Writes().Ensure(); // a mark that cannot be made fails no write
    return Guarded("SaveObjectAssociations", false, [&] { return saver->UpdateAssociations(associations); });
}

std::string EboConfigLib::GetObjectPath(const AmoObject* object) const
{
    if (!saver)
        return {};
    // The saver reads the id maps and the project root, which a load on
    // another thread rebuilds. Only their own lock is taken: the project
    // lock stays held for the whole life of an export stream or an import.
    const auto read = projectMapsLock.Read();
    return saver->GetObjectPath(object).string();
}

} // namespace Lurn
