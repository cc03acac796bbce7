// Object folders and association files of the project.

#include "Loader/WalkSupport.h"
#include "Loader/AssociationFiles.h"

#include <string>
#include <string_view>

namespace Lurn {

boost::filesystem::path GetAppropriateDirectoryPath(const boost::filesystem::path& file)
{
    // What replace_extension() gives, by the text: the last name's part from
    // its last dot on is dropped ("." and ".." have none). The path's own
    // parsing of the name costs more than the walk's other path work.
    const std::string& text = file.native();
    const std::size_t slash = text.rfind('/');
    const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
    const std::string_view name = std::string_view(text).substr(start);
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || name == "." || name == "..")
        return file;
    return boost::filesystem::path(text.substr(0, start + dot));
}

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
        if (index == 2) {
            report.Error("More then two End elements within association file " + Walk::FileName(file));
            return false;
        }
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
