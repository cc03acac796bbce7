#pragma once
// The services that the saver's parts share over the project record: DOM ids
// and GUIDs, parents, the paths of objects' files in the active configuration
// directory, typed lookups by GUID and the time stamps of project files.
//
// Paths are built from GUIDs and folders that project files supply; a GUID
// that is not a UUID text, or a path that would lead outside the
// configuration directory, never becomes a path here.

#include "Core/IEboSave.h"

#include "AmoModel.h"
#include "Core/Report.h"

#include <boost/filesystem/path.hpp>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace Lurn::Ebo {

class DomWorker {
public:
    explicit DomWorker(const EboDom& dom) : dom(&dom) {}

    // The current time as written into project files: UTC ("...Z") or the
    // process's local time with its offset ("...+hhmm"). Empty when it
    // cannot be formatted.
    static std::string GetEboCurrentDateTime(bool local);

    // 0 when the child has no parent entry.
    std::uint32_t FindParentId(std::uint32_t childId) const;
    // Empty when the id has no GUID.
    std::string FindGuidById(std::uint32_t id) const;
    // 0 when the GUID is unknown.
    std::uint32_t FindIdByGuid(const std::string& guid) const;
    // The URN of the object with that DOM id; empty without an object model,
    // for the ids 0 and AMO_INVALID_ID and for an id without a URN.
    std::string UrnById(std::uint32_t id) const;
    // The DOM id of the URN; 0 when it is unknown or empty.
    std::uint32_t IdByUrn(const std::string& urn) const;

    // The project's folder where the load found it; before a load has
    // found one, "projects/$" + project id.
    std::string GetProjectPath() const;
    // The namespace URI that the project's files give their "conf" prefix;
    // the configuration namespace when the project file names none.
    const char* ProjectNamespace() const;
    boost::filesystem::path GetFullProjectPath() const;

    // The object's file without extension, relative to the configuration
    // directory; empty when it cannot be built.
    std::string GetPath(const AmoObject& object) const;
    // The object's file: its path with the extension ".xml", inside the
    // configuration directory; empty when it has no path.
    boost::filesystem::path GetObjectFile(const AmoObject& object) const;
    // The folder inside the parent's folder that holds the object's file;
    // empty for a kind without one.
    static std::string FolderNameOf(const AmoObject& object, const AmoObject& parent);
    // "Type 'name' (id)", as the save road's records name an object.
    static std::string Describe(const AmoObject& object);

    // The object of class T with that GUID; empty (and logged) when there is none.
    template <class T>
    std::shared_ptr<const T> GetDomObject(const std::string& guid) const;

    // True for a UUID text: 8-4-4-4-12 hexadecimal digits.
    [[nodiscard]] static bool IsGuidText(std::string_view text);

    // The configuration directory joined with a relative path, in lexically
    // normal form, when it lies strictly inside the directory; empty otherwise
    // (an absolute path, "..", the directory itself).
    boost::filesystem::path Inside(const boost::filesystem::path& relative) const;
    // The path relative to the configuration directory when, in lexically
    // normal form, it lies strictly inside the directory; empty otherwise (a
    // path outside, one that leaves by "..", the directory itself, a relative
    // path or an empty one).
    boost::filesystem::path Relative(const boost::filesystem::path& path) const;
    [[nodiscard]] bool IsInside(const boost::filesystem::path& path) const { return !Relative(path).empty(); }

    // The folder of the object's children, when it may be deleted with the
    // object: empty for an object without a path, for a folder that is or
    // holds the project's folder or the own device's (a project part of the
    // own device), for a device and for a place outside the configuration
    // directory.
    boost::filesystem::path DeletableFolder(const AmoObject& object) const;
    // True when the path, element by element, is the folder or lies below it.
    [[nodiscard]] static bool IsAtOrBelow(const boost::filesystem::path& path, const boost::filesystem::path& folder);

    // The project's files changed: a new commissioning GUID, saved, makes
    // the next export send the project again.
    void RenewCommissioningGuid() const;

    const EboDom& Dom() const { return *dom; }
    const boost::filesystem::path& Root() const { return dom->projectRoot; }
    AmoObjectMap* Objects() const;

protected:
    const EboDom* dom;
};

template <class T>
std::shared_ptr<const T> DomWorker::GetDomObject(const std::string& guid) const
{
    const Reporter report(__func__);
    const std::uint32_t id = FindIdByGuid(guid);
    if (id == 0) {
        report.Log(LogLevel::Error, "ID not found for GUID = " + guid);
        return nullptr;
    }
    AmoObjectMap* objects = Objects();
    auto object = objects ? std::dynamic_pointer_cast<const T>(objects->GetObject_ptr(id)) : nullptr;
    if (!object)
        report.Log(LogLevel::Error, "Object not found with ID = " + std::to_string(id));
    return object;
}

} // namespace Lurn::Ebo
