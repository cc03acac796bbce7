/*
 * Numbers the threads of the recorded calls by first appearance and renders the entries as JSON
 * text, one per line, which the journal writer then puts on disk in one replacement.
 */
#include "JournalJson.h"

#include "TempFile.h"

#include <map>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace Host {

std::string JournalToJsonLines(const std::vector<StandIn::JournalEntry>& entries)
{
    std::map<std::thread::id, std::size_t> threads;
    std::string lines;
    for (const auto& entry : entries) {
        // The size is read before the insertion, so the first thread gets 0 and the second 1;
        // emplace leaves a known thread's number as it is.
        const auto thread = threads.emplace(entry.thread, threads.size()).first->second;
        const nlohmann::ordered_json line = {
            {"sequence", entry.sequence}, {"thread", thread}, {"call", entry.call}, {"args", entry.args}};
        lines += line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + '\n';
    }
    return lines;
}

void WriteJournalFile(const std::string& path)
{
    if (!Lurn::ReplaceFileContent(path, JournalToJsonLines(StandIn::Journal::Instance().Entries()), 0600))
        throw std::runtime_error("Cannot write the journal " + path + ".");
}

} // namespace Host
