#pragma once
// What every reader of the project walk shares: reporting a problem, the
// guard against filesystem errors and the loop over a folder's files.

#include "Lifecycle/EboConfigLib.h"

#include "Log.h"
#include "Lifecycle/Report.h"
#include "Loader/Processor.h"

#include "ChannelDefinitions/EboChannelDefinitionParser.h"

#include "AmoModel.h"

#include <algorithm>
#include <boost/filesystem/exception.hpp>
#include <optional>
#include <unordered_map>
#include <vector>


namespace Lurn::Walk {

// Runs the body; a filesystem error is reported as
// "[EboConfigLib::<method>] Exception occurred: <text>" and gives `onError`.
template <class Body>
bool GuardFilesystem(EboConfigLib& config, const char* method, Body&& body, bool onError = false)
{
    try {
        return body();
    } catch (const boost::filesystem::filesystem_error& e) {
        const std::string text = std::string("[EboConfigLib::") + method + "] Exception occurred: " + e.what();
        LURN_LOG_AS(LogLevel::Error, text, method);
        config.AddMessageToContainer(text, false);
        return onError;
    }
}

// Logs the folder and hands every regular ".xml" file to the visitor in the
// listing's order; the visitor returns false to stop. False when stopped.
template <class Visitor>
bool ForEachFile(const IXmlFileLoader& folder, const char* method, Visitor&& visit)
{
    LURN_LOG_AS(LogLevel::Trace, "Directory '" + folder.Path().string() + "'", method);
    return ForEachXmlFile(folder, visit);
}

// The usual folder loop: the first false ends it with false.
template <class Reader>
bool ReadFiles(EboConfigLib& config, const IXmlFileLoader& folder, const char* method, Reader&& read)
{
    return GuardFilesystem(config, method, [&] { return ForEachFile(folder, method, read); });
}

// Logs the folder and hands the two Ends of every regular ".assoc" file that
// reads to the visitor, in the listing's order; a file that does not read is
// skipped. The visitor returns false to stop. False when stopped.
template <class Visitor>
bool ForEachAssociation(EboConfigLib& config, const IXmlFileLoader& folder, const char* method, Visitor&& visit)
{
    LURN_LOG_AS(LogLevel::Trace, "Directory '" + folder.Path().string() + "'", method);
    auto it = folder.begin();
    auto last = folder.end();
    for (; *it != *last; ++*it) {
        if (!it->IsRegularFileWithExtension(".assoc"))
            continue;
        std::array<EboConfigLib::AssociationEntry, 2> ends;
        if (!config.ProcessAssociation(*it, ends))
            continue;
        if (!visit(*it, ends))
            return false;
    }
    return true;
}

// The file's name for messages: its last path component.
inline std::string FileName(const EboConfigLib::FileIterator& file)
{
    return file.Path().filename().string();
}

// The loaded document, or nothing after "Failed to load XML file: <name>".
inline std::optional<pugi::xml_document> LoadFile(EboConfigLib& config, const EboConfigLib::FileIterator& file,
                                                   const char* method)
{
    LURN_LOG_AS(LogLevel::Trace, "File '" + file.Path().string() + "'", method);
    auto document = file.Load();
    if (!document)
        config.AddLoadFromXmlError(FileName(file));
    return document;
}

// pugixml's reading of a boolean text ('1', 't', 'T', 'y', 'Y' first; empty: the default).
inline bool AsBool(pugi::xml_node element, bool byDefault = false)
{
    return element.text().as_bool(byDefault);
}

// The regular ".xml" files of a folder in the order of their names.
inline std::vector<boost::filesystem::path> SortedXmlFiles(const IXmlFileLoader& folder)
{
    std::vector<boost::filesystem::path> files;
    for (auto it = folder.begin(), last = folder.end(); *it != *last; ++*it)
        if (it->IsRegularFileWithExtension(".xml"))
            files.push_back(it->Path());
    std::sort(files.begin(), files.end());
    return files;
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
// the file before it. The reader gets the file and the library.
template <class Reader>
bool ForEachFileWithDefinitions(EboConfigLib& config, const IXmlFileLoader& folder, const char* method, Reader&& read)
{
    LURN_LOG_AS(LogLevel::Trace, "Directory '" + folder.Path().string() + "'", method);
    if (!config.GetDomAccess()) {
        LURN_LOG_AS(LogLevel::Error, "DOM access pointer must not be NULL.", method);
        return false;
    }
    const auto dom = config.GetDomAccess()->GetDom();
    if (!dom) {
        LURN_LOG_AS(LogLevel::Error, "DOM pointer must not be NULL.", method);
        return false;
    }
    return GuardFilesystem(config, method, [&] {
        const auto parser = GetEBOChannelDefinitionParser(folder.Path());
        IChannelDef* library = parser ? static_cast<IChannelDef*>(parser.get()) : dom->GetChannelDef();
        if (!library) {
            LURN_LOG_AS(LogLevel::Error, "Channel definition library pointer must not be NULL.", method);
            return false;
        }
        for (const auto& path : SortedXmlFiles(folder))
            if (!read(*folder.File(path), library))
                return false;
        return true;
    });
}

} // namespace Lurn::Walk
