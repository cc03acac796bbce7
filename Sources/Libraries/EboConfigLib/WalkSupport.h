#pragma once
// What every reader of the project walk shares: reporting a problem, the
// guard against filesystem errors and the loop over a folder's files.

#include "EboConfigLib.h"

#include "Log.h"
#include "Report.h"
#include "Processor.h"

#include <boost/filesystem/exception.hpp>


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

} // namespace Lurn::Walk
