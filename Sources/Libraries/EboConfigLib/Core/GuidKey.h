#pragma once
// An object's GUID text as the key of the id map, in few bytes: a GUID in
// its canonical form (8-4-4-4-12 hexadecimal digits, all of one case) takes
// its 16 bytes, another text of up to 15 bytes is kept in place, a longer
// one on the heap. It reads back as the same text and compares as the text
// does: the same GUID in lower and in upper case are two keys.

#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>

namespace Lurn {

class GuidKey {
public:
    GuidKey() noexcept : bytes{}, form(0) {}
    GuidKey(std::string_view text);
    GuidKey(const std::string& text) : GuidKey(std::string_view(text)) {}
    GuidKey(const char* text) : GuidKey(std::string_view(text)) {}
    GuidKey(const GuidKey& other);
    GuidKey(GuidKey&& other) noexcept;
    GuidKey& operator=(const GuidKey& other);
    GuidKey& operator=(GuidKey&& other) noexcept;
    ~GuidKey();

    std::string Text() const;
    operator std::string() const { return Text(); }
    bool empty() const { return form == 0; }

    friend bool operator==(const GuidKey& a, const GuidKey& b);
    friend bool operator==(const GuidKey& a, std::string_view b) { return a == GuidKey(b); }
    friend bool operator==(const GuidKey& a, const std::string& b) { return a == GuidKey(b); }
    friend bool operator==(const GuidKey& a, const char* b) { return a == GuidKey(b); }
    friend std::size_t hash_value(const GuidKey& key);
    friend std::ostream& operator<<(std::ostream& out, const GuidKey& key);

private:
    // Values of `form` past the length of a text kept in place.
    enum : unsigned char { LowerGuid = 16, UpperGuid, HeapText };
    // A text kept in place or on the heap.
    std::string_view Chars() const;
    const char* HeapData() const;
    std::size_t HeapSize() const;
    void Release() noexcept;

    // The GUID's bytes, a text in place (zero-filled), or for a heap text
    // its pointer and length.
    unsigned char bytes[16];
    unsigned char form;
};

} // namespace Lurn
