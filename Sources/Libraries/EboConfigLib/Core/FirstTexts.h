#pragma once
// Pairs of texts noted during a load and looked up by their key text, the
// pair noted first for a key answering.

#include <cstddef>
#include <memory_resource>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Lurn {

// The texts live in one arena that Clear lets go at once. Most loads note
// many pairs and look few or none up, so the pairs are listed as noted, and
// the first lookup builds the index by key: a load without one hashes
// nothing.
class FirstTexts {
public:
    void Note(std::string_view key, std::string_view value);
    // The value of the first pair noted with the key; none when none was.
    [[nodiscard]] std::optional<std::string_view> Find(std::string_view key);
    void Clear();
    void Reserve(std::size_t count) { noted.reserve(count); }

private:
    // A copy of the text in `texts`.
    std::string_view Keep(std::string_view text);

    std::pmr::monotonic_buffer_resource texts;
    struct Pair {
        std::string_view key;
        std::string_view value;
    };
    std::vector<Pair> noted;
    std::pmr::unordered_map<std::string_view, std::string_view> firsts{&texts};
    std::size_t indexed = 0; // pairs of `noted` in `firsts`
};

} // namespace Lurn
