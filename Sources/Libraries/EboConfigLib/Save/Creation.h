#pragma once
// What one creation of project files has made so far: files, folders and
// id-map entries. Unless the creation is kept, its destructor removes them
// again (files first, then the folders it made, innermost first), so that a
// failed creation leaves neither a half-written file nor a map entry.

#include "Core/IEboSave.h"

#include <boost/filesystem/path.hpp>
#include <cstdint>
#include <pugixml.hpp>
#include <string>
#include <vector>

class AmoObject;

namespace Lurn {
class Reporter;
}

namespace Lurn::Ebo {

class Creation {
public:
    Creation(const EboDom& dom, const Reporter& report) : dom(dom), report(report) {}
    ~Creation();
    Creation(const Creation&) = delete;
    Creation& operator=(const Creation&) = delete;

    // Enters (guid, id) into the GUID map and (parent, id) into the parent
    // map. False, with nothing entered, when the GUID or the id is in the
    // GUID map already; a child that has a parent keeps it.
    [[nodiscard]] bool Register(const std::string& guid, std::uint32_t id, std::uint32_t parentId);
    // Creates the folder with its missing parents; raises the file system's
    // error when one cannot be made. False, with an error record, for a
    // folder outside the configuration directory.
    [[nodiscard]] bool MakeDirectories(const boost::filesystem::path& folder);
    // Writes the document whole through a temporary file, without XML
    // declaration, each level indented by the indent text. False, and an
    // error record, when the file was not written or would lie outside the
    // configuration directory.
    [[nodiscard]] bool Write(const pugi::xml_document& document, const boost::filesystem::path& file,
                             const char* indent);
    // The file "$" + guid + ".xml" of a new object in the folder (made when
    // missing), registered first with the object's parent: false, with an
    // error record, when the object cannot be registered or the file not
    // written.
    [[nodiscard]] bool AddObjectFile(const std::string& guid, const AmoObject& object, std::uint32_t parentId,
                                     const pugi::xml_document& document, const boost::filesystem::path& folder,
                                     const char* indent);
    // The records of the creation go here.
    const Reporter& Report() const { return report; }
    // The creation succeeded: what it made stays.
    void Keep() { kept = true; }

private:
    const EboDom& dom;
    const Reporter& report;
    std::vector<std::string> guids;
    std::vector<std::uint32_t> children;
    std::vector<boost::filesystem::path> files;
    std::vector<boost::filesystem::path> folders;
    bool kept = false;
};

} // namespace Lurn::Ebo
