#pragma once
// What every reader of the project walk shares: the loops over a folder's
// files, the loading of a file and its name for messages.

#include "Lifecycle/EboConfigLib.h"
#include "Loader/ListedFiles.h"

#include "Log.h"
#include "Core/Report.h"
#include "Core/Processor.h"

#include "ChannelDefinitions/EboChannelDefinitionParser.h"

#include "AmoModel.h"

#include <algorithm>
#include <boost/filesystem/exception.hpp>
#include <optional>
#include <unordered_map>
#include <functional>
#include <vector>


namespace Lurn::Walk {

using ::Lurn::GuardFilesystem;

// Logs the folder and hands every regular ".xml" file to the visitor in the
// listing's order; the visitor returns false to stop. False when stopped.
template <class Visitor>
bool ForEachFile(const IXmlFileLoader& folder, const Reporter& report, Visitor&& visit)
{
    report.Log(LogLevel::Trace, [&] { return "Directory '" + folder.Path().string() + "'"; });
    return ForEachXmlFile(folder, visit);
}

// The usual folder loop: the first false ends it with false.
template <class Reader>
[[nodiscard]] bool ReadFiles(const Reporter& report, const IXmlFileLoader& folder, Reader&& read)
{
    return GuardFilesystem(report, [&] { return ForEachFile(folder, report, read); });
}

// Logs the folder and hands the two Ends of every regular ".assoc" file that
// reads to the visitor, in the listing's order; a file that does not read is
// skipped. The visitor returns false to stop. False when stopped.
template <class Visitor>
bool ForEachAssociation(EboConfigLib& config, const IXmlFileLoader& folder, const Reporter& report, Visitor&& visit)
{
    report.Log(LogLevel::Trace, [&] { return "Directory '" + folder.Path().string() + "'"; });
    auto it = folder.begin();
    auto last = folder.end();
    for (; *it != *last; ++*it) {
        if (!it->IsRegularFileWithExtension(".assoc"))
            continue;
        std::array<AssociationEntry, 2> ends;
        if (!config.ProcessAssociation(*it, ends))
            continue;
        if (!visit(*it, ends))
            return false;
    }
    return true;
}

// The path's last component, as filename() gives it. A listing's path ends
// in a name after a separator, which is cut from the text; any other shape
// (no separator, a closing one, a root name) goes to filename(), whose own
// parsing costs more than the text cut.
inline std::string LastName(const boost::filesystem::path& path)
{
    const std::string& text = path.native();
    const std::size_t slash = text.rfind('/');
    if (slash == std::string::npos || slash + 1 == text.size() || text.rfind("//", 0) == 0)
        return path.filename().string();
    return text.substr(slash + 1);
}

// The file's name for messages: its last path component.
inline std::string FileName(const EboConfigLib::FileIterator& file)
{
    return LastName(file.Path());
}

// The loaded document, or nothing after "Failed to load XML file: <name>".
inline std::optional<pugi::xml_document> LoadFile(EboConfigLib& config, const EboConfigLib::FileIterator& file,
                                                  const Reporter& report)
{
    report.Log(LogLevel::Trace, [&] { return "File '" + file.Path().string() + "'"; });
    auto document = file.Load();
    if (!document)
        config.AddLoadFromXmlError(FileName(file));
    return document;
}

// pugixml's reading of a boolean text ('1', 't', 'T', 'y', 'Y' first; empty: the default).
[[nodiscard]] inline bool AsBool(pugi::xml_node element, bool byDefault = false)
{
    return element.text().as_bool(byDefault);
}

// The members of a container that pass the type filter, by name: the first
// of each name, as the container's own lookup finds it. Built once for a
// stage of the walk, it spares a search member by member per lookup.
inline std::unordered_map<std::string, std::shared_ptr<AmoObject>> IndexByName(const AmoEnum& container,
                                                                               std::uint32_t typeFilter)
{
    std::unordered_map<std::string, std::shared_ptr<AmoObject>> index;
    for (std::size_t i = 0; i < container.GetSize(); ++i)
        if (auto member = container.GetObjectAt_ptr(i, typeFilter))
            index.emplace(member->GetName(), std::move(member));
    return index;
}

// The named member through the index when there is one, otherwise through
// the container's own lookup.
inline std::shared_ptr<AmoObject> FindByName(
    const AmoEnum& container, const std::optional<std::unordered_map<std::string, std::shared_ptr<AmoObject>>>& index,
    const std::string& name, std::uint32_t typeFilter)
{
    if (!index)
        return container.GetObjectByName_ptr(name, typeFilter);
    const auto it = index->find(name);
    return it == index->end() ? nullptr : it->second;
}

// The loop of the channel-view and channel-mapping folders: the channel
// definitions of the project's firmware archives (or the object model's own
// library) for the whole folder, and the files in the order of their names,
// because a file without a device of its own uses the device selected for
// the file before it. The reader, a member of the configuration, gets the
// file, the library and the container that `take` gives of the object
// model's root.
template <class Take, class Reader>
[[nodiscard]] bool ForEachFileWithDefinitions(EboConfigLib& config, const IXmlFileLoader& folder,
                                              const Reporter& report, Take take, Reader read)
{
    const auto root = config.GetDomAccess() ? config.GetDomAccess()->GetDomRoot() : nullptr;
    const auto container = root ? std::invoke(take, *root) : nullptr;
    if (config.GetDomAccess() && !container) {
        report.Log(LogLevel::Error, "DOM root pointer must not be NULL.");
        return false;
    }
    report.Log(LogLevel::Trace, [&] { return "Directory '" + folder.Path().string() + "'"; });
    if (!config.GetDomAccess()) {
        report.Log(LogLevel::Error, "DOM access pointer must not be NULL.");
        return false;
    }
    const auto dom = config.GetDomAccess()->GetDom();
    if (!dom) {
        report.Log(LogLevel::Error, "DOM pointer must not be NULL.");
        return false;
    }
    return GuardFilesystem(report, [&] {
        const auto parser = GetEBOChannelDefinitionParser(folder.Path());
        IChannelDef* library = parser ? static_cast<IChannelDef*>(parser.get()) : dom->GetChannelDef();
        if (!library) {
            report.Log(LogLevel::Error, "Channel definition library pointer must not be NULL.");
            return false;
        }
        const FolderListing listing = ListFolder(folder);
        for (const auto& path : listing.files)
            if (!std::invoke(read, config, ListedFile(folder.File(path), listing), library, *container))
                return false;
        return true;
    });
}

} // namespace Lurn::Walk
