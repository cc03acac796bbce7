/*
 * Holds a text key in sixteen bytes and a form byte, without an allocation for short texts and for
 * GUIDs written in one letter case. The form says how to read the bytes: as a short text whose
 * length is the form itself, as a packed lower-case or upper-case GUID, or as a pointer and size
 * of a heap copy that the key owns. The constructor picks the form from the text alone, and
 * comparison, hashing and Text rely on that.
 */
#include "Core/GuidKey.h"

#include <cstring>
#include <functional>
#include <ostream>

namespace Lurn {

namespace {

constexpr std::size_t GuidLength = 36;
constexpr char LowerDigits[] = "0123456789abcdef";
constexpr char UpperDigits[] = "0123456789ABCDEF";

// The dashes of the 8-4-4-4-12 layout: the first follows eight digits at index 8, the next four
// digits later at index 13.
bool IsDash(std::size_t position)
{
    return position == 8 || position == 13 || position == 18 || position == 23;
}

// The digit's value, with whether it is a letter in lower or upper case;
// negative for no hexadecimal digit.
int DigitValue(char c, bool& lower, bool& upper)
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

} // namespace

GuidKey::GuidKey(std::string_view text) : bytes{}, form(0)
{
    if (text.size() == GuidLength) {
        unsigned char parsed[16] = {};
        bool lower = false;
        bool upper = false;
        bool guid = true;
        std::size_t digit = 0;
        for (std::size_t i = 0; i < GuidLength && guid; ++i) {
            if (IsDash(i)) {
                guid = text[i] == '-';
                continue;
            }
            const int value = DigitValue(text[i], lower, upper);
            guid = value >= 0;
            // Two digits fill one byte, high half first: "1a" gives 0x01, then 0x01 << 4 | 0xA =
            // 0x1A. The mask keeps the -1 of a bad digit to four bits; the loop then ends.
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
    // The bytes behind a short text stay zero, which the comparison of the whole array depends on.
    if (text.size() < LowerGuid) {
        std::memcpy(bytes, text.data(), text.size());
        form = static_cast<unsigned char>(text.size());
        return;
    }
    char* copy = new char[text.size()];
    std::memcpy(copy, text.data(), text.size());
    const std::size_t size = text.size();
    // The pointer goes into the first eight bytes and the size into the next; memcpy is used
    // because a byte array need not be aligned for either.
    std::memcpy(bytes, &copy, sizeof copy);
    std::memcpy(bytes + 8, &size, sizeof size);
    form = HeapText;
}

GuidKey::GuidKey(const GuidKey& other) : bytes{}, form(0)
{
    *this = other;
}

GuidKey::GuidKey(GuidKey&& other) noexcept : form(other.form)
{
    std::memcpy(bytes, other.bytes, sizeof bytes);
    // The source becomes the empty text, so its destructor does not free the buffer that now
    // belongs here.
    other.form = 0;
    std::memset(other.bytes, 0, sizeof other.bytes);
}

GuidKey& GuidKey::operator=(const GuidKey& other)
{
    if (this == &other)
        return *this;
    if (other.form == HeapText) {
        // The heap copy is made before anything is released, so a failed allocation leaves this
        // key unchanged.
        GuidKey copy(other.Chars());
        *this = std::move(copy);
        return *this;
    }
    Release();
    std::memcpy(bytes, other.bytes, sizeof bytes);
    form = other.form;
    return *this;
}

GuidKey& GuidKey::operator=(GuidKey&& other) noexcept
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

GuidKey::~GuidKey()
{
    Release();
}

void GuidKey::Release() noexcept
{
    if (form == HeapText)
        delete[] HeapData();
    form = 0;
}

const char* GuidKey::HeapData() const
{
    const char* data = nullptr;
    std::memcpy(&data, bytes, sizeof data);
    return data;
}

std::size_t GuidKey::HeapSize() const
{
    std::size_t size = 0;
    std::memcpy(&size, bytes + 8, sizeof size);
    return size;
}

std::string_view GuidKey::Chars() const
{
    if (form == HeapText)
        return {HeapData(), HeapSize()};
    // Here the form serves as the length, which does not hold for packed GUIDs; Text handles those
    // itself.
    return {reinterpret_cast<const char*>(bytes), form};
}

std::string GuidKey::Text() const
{
    if (form != LowerGuid && form != UpperGuid)
        return std::string(Chars());
    const char* digits = form == UpperGuid ? UpperDigits : LowerDigits;
    std::string text(GuidLength, '-');
    std::size_t digit = 0;
    for (std::size_t i = 0; i < GuidLength; ++i) {
        if (IsDash(i))
            continue;
        const unsigned char byte = bytes[digit / 2];
        text[i] = digits[digit % 2 == 0 ? byte >> 4 : byte & 0xF];
        ++digit;
    }
    return text;
}

bool operator==(const GuidKey& a, const GuidKey& b)
{
    // Equal texts get equal forms, so different forms mean different texts: a GUID in lower case
    // does not equal the same one in upper case.
    if (a.form != b.form)
        return false;
    if (a.form == GuidKey::HeapText)
        return a.Chars() == b.Chars();
    return std::memcmp(a.bytes, b.bytes, sizeof a.bytes) == 0;
}

std::size_t hash_value(const GuidKey& key)
{
    // Equal heap texts lie at different addresses, so the characters are hashed and not the stored
    // pointer.
    if (key.form == GuidKey::HeapText)
        return std::hash<std::string_view>()(key.Chars());
    std::size_t low = 0;
    std::size_t high = 0;
    std::memcpy(&low, key.bytes, sizeof low);
    std::memcpy(&high, key.bytes + 8, sizeof high);
    // The multiplier keeps equal halves from cancelling to zero, and the form tells apart keys
    // with the same bytes, such as one GUID in both cases.
    return std::hash<std::size_t>()(low ^ (high * 0x9E3779B97F4A7C15ull) ^ key.form);
}

std::ostream& operator<<(std::ostream& out, const GuidKey& key)
{
    return out << key.Text();
}

} // namespace Lurn
