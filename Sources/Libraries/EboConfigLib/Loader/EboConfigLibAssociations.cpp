// Object folders and association files of the project.

#include "Loader/WalkSupport.h"
#include "Loader/AssociationFiles.h"
#include "PathText.h"

#include <string_view>

namespace Lurn {

// Works on the text of the path alone: "views/$12.xml" gives "views/$12". The callers look there
// for the subfolders that belong to the object in the file.
boost::filesystem::path GetAppropriateDirectoryPath(const boost::filesystem::path& file)
{
    return boost::filesystem::path(WithoutExtension(file.native()));
}

// Fills the array in document order. A file with fewer than two Ends succeeds and leaves the
// remaining entries as the caller passed them; after a failure the array may be partly filled.
bool EboConfigLib::ProcessAssociation(const FileIterator& file, std::array<AssociationEntry, 2>& ends)
{
    const Reporter report(__func__, errorContainer);
    auto document = Walk::LoadFile(*this, file, report);
    if (!document)
        return false;
    const auto association = document->child(Processor::tagAssociation);
    if (!association) {
        report.Error(Walk::FileName(file) + " is not a valid association!");
        return false;
    }
    std::size_t index = 0;
    for (auto end = association.child(Processor::tagEnd); end; end = end.next_sibling(Processor::tagEnd), ++index) {
        // Tested before the write: a third End arrives with index 2, one past the last entry of
        // the array.
        if (index == 2) {
            report.Error("More then two End elements within association file " + Walk::FileName(file));
            return false;
        }
        // pugixml gives an empty text for an absent attribute, so absent and empty are treated
        // alike below. The sortindex is optional and is not checked.
        AssociationEntry entry{end.attribute("href").value(), end.attribute("cat").value(), end.attribute("uid").value(),
                               end.attribute("sortindex").value()};
        if (entry.href.empty() || entry.cat.empty() || entry.uid.empty()) {
            report.Error("Invalid association " + Walk::FileName(file) + ": missing attributes.");
            return false;
        }
        ends[index] = std::move(entry);
    }
    return true;
}

} // namespace Lurn
