#pragma once
// The platform call journal as JSON lines, for the host's --journal option:
// what the plug-in did to the device, one call per line in call order.

#include "Journal.h"

#include <string>
#include <vector>

namespace Host {

// One JSON object per entry: "sequence", "thread" (0 for the first thread
// that made a call, 1 for the next, ...), "call" and "args" (secrets were
// masked when the call was recorded). Text that is not UTF-8 is replaced,
// never refused.
std::string JournalToJsonLines(const std::vector<StandIn::JournalEntry>& entries);

// Writes the journal so far into the file, whole (through a temporary file
// and a rename) and readable by its owner only. Raises std::runtime_error
// on failure.
void WriteJournalFile(const std::string& path);

} // namespace Host
