#pragma once
// Logging of the platform: every record goes through AmoLog behind
// AmoLoggingStateIsActive. The stand-in keeps the records in a sink that
// tests read, and can echo them to standard error.

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct AmoSysConfig {
    int logLevel = 1;          // lowest level that is logged
    char logTarget[256] = {};  // unused by the stand-in
};

extern AmoSysConfig g_sc;

void AmoLog(int level, const std::string& message, const char* function, const char* file, int line);
bool AmoLoggingStateIsActive(int level);

namespace StandIn {

struct LogRecord {
    int level;
    std::string message;
    std::string function;
    std::string file;
    int line;
};

// The records logged so far, in order.
class LogSink {
public:
    static LogSink& Instance();

    void Append(LogRecord record);
    std::vector<LogRecord> Records() const;
    void Clear();

    // Records whose message contains the text (or starts with it).
    std::vector<LogRecord> Find(std::string_view text) const;
    std::vector<LogRecord> FindPrefix(std::string_view prefix) const;
    bool Contains(std::string_view text) const { return !Find(text).empty(); }

    // Lowest level that is recorded (0 records everything).
    void SetMinLevel(int level);
    int MinLevel() const;
    // Echo records to standard error.
    void SetEcho(bool echo);
    // In echoed records, each text `from` stands as `to` (the longest
    // first): a program names its folders as its user gave them.
    void SetEchoPaths(std::vector<std::pair<std::string, std::string>> replacements);

private:
    mutable std::mutex mutex;
    std::vector<LogRecord> records;
    int minLevel = 0;
    bool echo = false;
    std::vector<std::pair<std::string, std::string>> echoPaths;
};

} // namespace StandIn
