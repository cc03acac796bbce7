#pragma once
// The folder walk of components and of their channels: every file is read
// once for its logical name, and its document kept configures it, in the
// order of the logical names (byte-wise); of two files with one name the
// first met wins. A component folder reached twice in one load is not
// walked again.

#include "Loader/WalkSupport.h"
#include "Loader/Components.h"

#include <algorithm>
#include <boost/filesystem/operations.hpp>
#include <map>

namespace Lurn::Walk {

// False for a folder (by its canonical path, links resolved) that this load
// walked already; it is logged and remembered otherwise.
[[nodiscard]] inline bool FirstVisit(EboConfigLib& config, const IXmlFileLoader& folder, const Reporter& report)
{
    if (config.RememberComponentFolder(folder.CanonicalPath()))
        return true;
    report.Log(LogLevel::Warning, "Directory '" + folder.Path().string() + "' was walked already; skipped.");
    return false;
}

template <class Reader>
[[nodiscard]] bool ReadFilesByLogicalName(const IXmlFileLoader& folder, const Reporter& report, Reader&& read)
{
    std::map<std::string, std::pair<boost::filesystem::path, std::optional<pugi::xml_document>>> files;
    const bool named = ForEachFile(folder, report, [&](const EboConfigLib::FileIterator& file) {
        auto document = file.Load();
        const auto name = LogicalNameOf(document);
        if (!name || name->empty()) {
            report.Report(LogLevel::Error, FileName(file) + ": LogicalName is empty!", SyslogSeverity::Warning);
            return false;
        }
        files.try_emplace(*name, file.Path(), std::move(document));
        return true;
    });
    if (!named)
        return false;
    for (auto& [name, file] : files)
        if (!read(LoadedFile(folder.File(file.first), std::move(file.second))))
            return false;
    return true;
}

// The field handler's name and, after the first ';', its parameters.
template <class Object>
void SetFieldHandler(IBasePlatform* platform, Object& object, const std::string& handler)
{
    if (handler.empty())
        return;
    const auto separator = handler.find(';');
    object.SetFieldHandler(handler.substr(0, separator));
    if (separator != std::string::npos && platform)
        platform->SetFieldHandlerParameters(object, handler.substr(separator + 1));
}

} // namespace Lurn::Walk
