/*
 * Collects log messages in one sink shared by the whole process, and can echo them to stderr.
 * AmoLog builds a record and hands it to the sink, which drops it when its level is below the
 * minimum. One mutex guards the records and settings, and the search methods return copies that
 * callers can read without the lock.
 */
#include "AmoLog.h"

#include <algorithm>
#include <cstdio>

AmoSysConfig g_sc;

void AmoLog(int level, const std::string& message, const char* function, const char* file, int line)
{
    StandIn::LogSink::Instance().Append({level, message, function ? function : "", file ? file : "", line});
}

// The level can change between this check and the logging, so Append tests it again.
bool AmoLoggingStateIsActive(int level)
{
    return level >= StandIn::LogSink::Instance().MinLevel();
}

namespace StandIn {

LogSink& LogSink::Instance()
{
    static LogSink sink;
    return sink;
}

void LogSink::Append(LogRecord record)
{
    std::lock_guard lock(mutex);
    if (record.level < minLevel)
        return;
    if (echo) {
        static const char* const names[] = {"TRACE", "INFO", "WARN", "ERROR", "EXCEPT"};
        const char* name = record.level >= 0 && record.level <= 4 ? names[record.level] : "?";
        // Paths are replaced in a copy, so the stored record keeps the original message.
        std::string message = record.message;
        for (const auto& [from, to] : echoPaths)
            for (auto at = message.find(from); at != std::string::npos; at = message.find(from, at + to.size()))
                message.replace(at, from.size(), to);
        std::fprintf(stderr, "[%s] %s (%s, %s:%d)\n", name, message.c_str(), record.function.c_str(),
                     record.file.c_str(), record.line);
    }
    records.push_back(std::move(record));
}

std::vector<LogRecord> LogSink::Records() const
{
    std::lock_guard lock(mutex);
    return records;
}

void LogSink::Clear()
{
    std::lock_guard lock(mutex);
    records.clear();
}

// An empty text matches all records.
std::vector<LogRecord> LogSink::Find(std::string_view text) const
{
    std::lock_guard lock(mutex);
    std::vector<LogRecord> found;
    for (const auto& r : records)
        if (r.message.find(text) != std::string::npos)
            found.push_back(r);
    return found;
}

std::vector<LogRecord> LogSink::FindPrefix(std::string_view prefix) const
{
    std::lock_guard lock(mutex);
    std::vector<LogRecord> found;
    for (const auto& r : records)
        if (std::string_view(r.message).substr(0, prefix.size()) == prefix)
            found.push_back(r);
    return found;
}

// Applies to later records; those already stored stay.
void LogSink::SetMinLevel(int level)
{
    std::lock_guard lock(mutex);
    minLevel = level;
}

int LogSink::MinLevel() const
{
    std::lock_guard lock(mutex);
    return minLevel;
}

void LogSink::SetEcho(bool e)
{
    std::lock_guard lock(mutex);
    echo = e;
}

void LogSink::SetEchoPaths(std::vector<std::pair<std::string, std::string>> replacements)
{
    // Longer paths come first: with "/a" and "/a/b", replacing "/a" first would break up "/a/b"
    // before it is looked for.
    std::sort(replacements.begin(), replacements.end(),
              [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
    // An empty search text would match at every position, so the replacement loop in Append could
    // run without end.
    replacements.erase(std::remove_if(replacements.begin(), replacements.end(),
                                      [](const auto& r) { return r.first.empty(); }),
                       replacements.end());
    std::lock_guard lock(mutex);
    echoPaths = std::move(replacements);
}

} // namespace StandIn
