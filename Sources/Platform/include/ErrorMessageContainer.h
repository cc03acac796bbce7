#pragma once
// The host's collector of messages for an HTTP answer.

#include <mutex>
#include <string>
#include <vector>

namespace Lurn {

// Syslog numbering.
enum class SyslogSeverity : int { Error = 3, Warning = 4, Debug = 7 };

class ErrorMessageContainer {
public:
    struct Entry {
        std::string text;
        SyslogSeverity severity;
        bool operator==(const Entry&) const = default;
    };

    void Add(std::string text, SyslogSeverity severity);
    std::vector<Entry> Entries() const;
    // The texts joined with line feeds.
    std::string ToString() const;
    bool Empty() const;
    void Clear();

private:
    mutable std::mutex mutex;
    std::vector<Entry> entries;
};

} // namespace Lurn
