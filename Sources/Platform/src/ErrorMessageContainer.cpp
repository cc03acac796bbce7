#include "ErrorMessageContainer.h"

namespace Lurn {

void ErrorMessageContainer::Add(std::string text, SyslogSeverity severity)
{
    std::lock_guard lock(mutex);
    entries.push_back({std::move(text), severity});
}

std::vector<ErrorMessageContainer::Entry> ErrorMessageContainer::Entries() const
{
    std::lock_guard lock(mutex);
    return entries;
}

std::string ErrorMessageContainer::ToString() const
{
    std::lock_guard lock(mutex);
    std::string text;
    for (const auto& e : entries) {
        if (!text.empty())
            text += '\n';
        text += e.text;
    }
    return text;
}

bool ErrorMessageContainer::Empty() const
{
    std::lock_guard lock(mutex);
    return entries.empty();
}

void ErrorMessageContainer::Clear()
{
    std::lock_guard lock(mutex);
    entries.clear();
}

} // namespace Lurn
