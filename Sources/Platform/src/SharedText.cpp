#include "SharedText.h"

#include <functional>
#include <mutex>
#include <unordered_map>

namespace {
struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
};
} // namespace

std::shared_ptr<const std::string> SharedText::Share(std::string_view text)
{
    if (text.empty())
        return nullptr;
    // The texts in use, each once; the entries of texts no longer in use
    // go when the table has doubled since it was last swept.
    static std::mutex mutex;
    static std::unordered_map<std::string, std::weak_ptr<const std::string>, Hash, std::equal_to<>> shared;
    static std::size_t swept = 0;
    const std::lock_guard<std::mutex> lock(mutex);
    if (const auto it = shared.find(text); it != shared.end()) {
        if (auto held = it->second.lock())
            return held;
        shared.erase(it);
    }
    if (shared.size() >= 2 * swept + 64) {
        std::erase_if(shared, [](const auto& entry) { return entry.second.expired(); });
        swept = shared.size();
    }
    auto made = std::make_shared<const std::string>(text);
    shared.emplace(std::string(text), made);
    return made;
}
