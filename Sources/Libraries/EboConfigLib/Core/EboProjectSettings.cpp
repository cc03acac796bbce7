/*
 * Keeps the commissioning GUID in memory and moves it to and from a small XML file in the project
 * directory. Load remembers the directory that Save later writes to, so Load has to come first;
 * the update and reset methods change just the value in memory until Save is called. One mutex per
 * object guards the directory and the GUID together, while the random generator is shared by the
 * whole process and has its own lock.
 */
#include "Core/EboProjectSettings.h"

#include "Log.h"
#include "PathText.h"
#include "TempFile.h"
#include "XmlFileLoader.h"

#include <boost/filesystem/operations.hpp>
#include <boost/uuid/random_generator.hpp>
#include <boost/uuid/uuid_io.hpp>
#include <sstream>

namespace fs = boost::filesystem;

namespace Lurn {

namespace {
// NewGuid is static and has no object mutex to take, so this one keeps threads from drawing on the
// shared generator at once.
std::mutex generatorMutex;
} // namespace

std::string EboProjectSettings::NewGuid()
{
    std::lock_guard lock(generatorMutex);
    static boost::uuids::random_generator generator;
    return boost::uuids::to_string(generator());
}

bool EboProjectSettings::Load(const fs::path& directory)
{
    const Reporter report(__func__);
    std::lock_guard lock(mutex);
    // Remembered before the file is looked at, so that Save has a target even when the file is
    // missing or does not parse.
    if (!(directory == projectDirectory))
        projectDirectory = directory;
    XmlFileLoader loader(projectDirectory);
    auto file = loader.File(projectDirectory / fileName);
    if (!file->IsRegularFile())
        return true;
    auto document = file->Load();
    if (!document) {
        report.Log(LogLevel::Error, "Failed to parse xml from " + Quoted(file->Path()));
        return false;
    }
    // pugixml answers a missing node with an empty handle, so a gap anywhere in the chain shows up
    // in the one test below. An attribute that is present but empty passes it and empties the
    // GUID.
    auto guid = document->child("EboProject").child("Commissioning").attribute("Guid");
    if (!guid) {
        report.Log(LogLevel::Error, "Missing XML element <EboProject><Commissioning Guid=\"\">");
        return false;
    }
    commissioningGuid = guid.value();
    report.Log(LogLevel::Info, "Loaded EBO commissioning Guid '" + commissioningGuid + "'.");
    return true;
}

bool EboProjectSettings::Save() const
{
    const Reporter report(__func__);
    std::lock_guard lock(mutex);
    // The directory is empty until Load has been given one.
    if (projectDirectory.empty() || !fs::is_directory(projectDirectory)) {
        report.Log(LogLevel::Error, "No project path set or path is not a directory: " + Quoted(projectDirectory));
        return false;
    }
    pugi::xml_document document;
    auto declaration = document.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "utf-8";
    document.append_child("EboProject").append_child("Commissioning").append_attribute("Guid") =
        commissioningGuid.c_str();

    // Written beside the old file and renamed over it, so that a failed
    // write keeps the previous settings.
    const fs::path file = projectDirectory / fileName;
    report.Log(LogLevel::Info, "Saving ebo project settings to " + Quoted(file));
    std::ostringstream text;
    document.save(text, "  ");
    if (!ReplaceFileContent(file, text.str(), 0644)) {
        report.Log(LogLevel::Error, "Failed to save EBO project settings to " + Quoted(file));
        return false;
    }
    return true;
}

void EboProjectSettings::UpdateCommissioningGuid()
{
    // Drawn before the object's mutex is taken, so the two mutexes are not held together here.
    auto guid = NewGuid();
    std::lock_guard lock(mutex);
    commissioningGuid = std::move(guid);
}

void EboProjectSettings::ResetCommissioningGuid()
{
    std::lock_guard lock(mutex);
    commissioningGuid.clear();
}

std::string EboProjectSettings::GetCommissioningGuid() const
{
    std::lock_guard lock(mutex);
    return commissioningGuid;
}

fs::path EboProjectSettings::GetProjectDirectory() const
{
    std::lock_guard lock(mutex);
    return projectDirectory;
}

} // namespace Lurn
