#pragma once
// A text that is most often an object's GUID, in few bytes: a GUID in
// its canonical form (8-4-4-4-12 hexadecimal digits, all of one case) takes
// its 16 bytes, another text of up to 15 bytes is kept in place, a longer
// one on the heap. It reads back as the same text and compares as the text
// does: the same GUID in lower and in upper case are two keys. The key of
// the plug-in's id map and an object's entity name in the object model;
// defined here, inline, so that each keeps its own copy.

#include <cstddef>
#include <cstring>
#include <functional>
#include <ostream>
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

namespace GuidKeyDetail {

inline constexpr std::size_t GuidLength = 36;
inline constexpr char LowerDigits[] = "0123456789abcdef";
inline constexpr char UpperDigits[] = "0123456789ABCDEF";

inline bool IsDash(std::size_t position)
{
    return position == 8 || position == 13 || position == 18 || position == 23;
}

// The digit's value, with whether it is a letter in lower or upper case;
// negative for no hexadecimal digit.
inline int DigitValue(char c, bool& lower, bool& upper)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f') {
        lower = true;
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        upper = true;
        return c - 'A' + 10;
    }
    return -1;
}

} // namespace GuidKeyDetail

inline GuidKey::GuidKey(std::string_view text) : bytes{}, form(0)
{
    if (text.size() == GuidKeyDetail::GuidLength) {
        unsigned char parsed[16] = {};
        bool lower = false;
        bool upper = false;
        bool guid = true;
        std::size_t digit = 0;
        for (std::size_t i = 0; i < GuidKeyDetail::GuidLength && guid; ++i) {
            if (GuidKeyDetail::IsDash(i)) {
                guid = text[i] == '-';
                continue;
            }
            const int value = GuidKeyDetail::DigitValue(text[i], lower, upper);
            guid = value >= 0;
            parsed[digit / 2] = static_cast<unsigned char>(parsed[digit / 2] << 4 | (value & 0xF));
            ++digit;
        }
        // A GUID with letters of both cases reads back only from its text.
        if (guid && !(lower && upper)) {
            std::memcpy(bytes, parsed, sizeof bytes);
            form = upper ? UpperGuid : LowerGuid;
            return;
        }
    }
    if (text.size() < LowerGuid) {
        std::memcpy(bytes, text.data(), text.size());
        form = static_cast<unsigned char>(text.size());
        return;
    }
    char* copy = new char[text.size()];
    std::memcpy(copy, text.data(), text.size());
    const std::size_t size = text.size();
    std::memcpy(bytes, &copy, sizeof copy);
    std::memcpy(bytes + 8, &size, sizeof size);
    form = HeapText;
}

inline GuidKey::GuidKey(const GuidKey& other) : bytes{}, form(0)
{
    *this = other;
}

inline GuidKey::GuidKey(GuidKey&& other) noexcept : form(other.form)
{
    std::memcpy(bytes, other.bytes, sizeof bytes);
    other.form = 0;
    std::memset(other.bytes, 0, sizeof other.bytes);
}

inline GuidKey& GuidKey::operator=(const GuidKey& other)
{
    if (this == &other)
        return *this;
    if (other.form == HeapText) {
        GuidKey copy(other.Chars());
        *this = std::move(copy);
        return *this;
    }
    Release();
    std::memcpy(bytes, other.bytes, sizeof bytes);
    form = other.form;
    return *this;
}

inline GuidKey& GuidKey::operator=(GuidKey&& other) noexcept
{
    if (this == &other)
        return *this;
    Release();
    std::memcpy(bytes, other.bytes, sizeof bytes);
    form = other.form;
    other.form = 0;
    std::memset(other.bytes, 0, sizeof other.bytes);
    return *this;
}

inline GuidKey::~GuidKey()
{
    Release();
}

inline void GuidKey::Release() noexcept
{
    if (form == HeapText)
        delete[] HeapData();
    form = 0;
}

inline const char* GuidKey::HeapData() const
{
    const char* data = nullptr;
    std::memcpy(&data, bytes, sizeof data);
    return data;
}

inline std::size_t GuidKey::HeapSize() const
{
    std::size_t size = 0;
    std::memcpy(&size, bytes + 8, sizeof size);
    return size;
}

inline std::string_view GuidKey::Chars() const
{
    if (form == HeapText)
        return {HeapData(), HeapSize()};
    return {reinterpret_cast<const char*>(bytes), form};
}

inline std::string GuidKey::Text() const
{
    if (form != LowerGuid && form != UpperGuid)
        return std::string(Chars());
    const char* digits = form == UpperGuid ? GuidKeyDetail::UpperDigits : GuidKeyDetail::LowerDigits;
    std::string text(GuidKeyDetail::GuidLength, '-');
    std::size_t digit = 0;
    for (std::size_t i = 0; i < GuidKeyDetail::GuidLength; ++i) {
        if (GuidKeyDetail::IsDash(i))
            continue;
        const unsigned char byte = bytes[digit / 2];
        text[i] = digits[digit % 2 == 0 ? byte >> 4 : byte & 0xF];
        ++digit;
    }
    return text;
}

inline bool operator==(const GuidKey& a, const GuidKey& b)
{
    if (a.form != b.form)
        return false;
    if (a.form == GuidKey::HeapText)
        return a.Chars() == b.Chars();
    return std::memcmp(a.bytes, b.bytes, sizeof a.bytes) == 0;
}

inline std::size_t hash_value(const GuidKey& key)
{
    if (key.form == GuidKey::HeapText)
        return std::hash<std::string_view>()(key.Chars());
    std::size_t low = 0;
    std::size_t high = 0;
    std::memcpy(&low, key.bytes, sizeof low);
    std::memcpy(&high, key.bytes + 8, sizeof high);
    return std::hash<std::size_t>()(low ^ (high * 0x9E3779B97F4A7C15ull) ^ key.form);
}

inline std::ostream& operator<<(std::ostream& out, const GuidKey& key)
{
    return out << key.Text();
}

} // namespace Lurn
