#include "AmoValue.h"

#include "Utf8.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <type_traits>

namespace {

struct TypeName {
    AmoValueType type;
    const char* name;
};

constexpr TypeName TYPE_NAMES[] = {
    {AmoValueType_Empty, "Empty"},       {AmoValueType_Unset, "Unset"},     {AmoValueType_Boolean, "Boolean"},
    {AmoValueType_Int8, "Int8"},         {AmoValueType_UInt8, "UInt8"},     {AmoValueType_Int16, "Int16"},
    {AmoValueType_UInt16, "UInt16"},     {AmoValueType_Int32, "Int32"},     {AmoValueType_UInt32, "UInt32"},
    {AmoValueType_Float, "Float"},       {AmoValueType_String, "String"},   {AmoValueType_Date, "Date"},
    {AmoValueType_DateTime, "DateTime"}, {AmoValueType_Double, "Double"},   {AmoValueType_TimeOfDay, "TimeOfDay"},
    {AmoValueType_ObjectId, "ObjectId"},
};

// The platform converts whole texts only: "12x" is not a number.
template <class T>
std::optional<T> WholeNumber(std::string_view text)
{
    T value{};
    const char* first = text.data();
    const char* last = text.data() + text.size();
    if (!text.empty() && text.front() == '+')
        ++first;
    if (first == last)
        return std::nullopt;
    std::from_chars_result result{};
    if constexpr (std::is_floating_point_v<T>)
        result = std::from_chars(first, last, value, std::chars_format::general);
    else
        result = std::from_chars(first, last, value, 10);
    if (result.ec != std::errc{} || result.ptr != last)
        return std::nullopt;
    return value;
}

bool Digits(std::string_view text, std::size_t pos, std::size_t count)
{
    if (pos + count > text.size())
        return false;
    for (std::size_t i = pos; i < pos + count; ++i)
        if (text[i] < '0' || text[i] > '9')
            return false;
    return true;
}

int Field(std::string_view text, std::size_t pos, std::size_t count)
{
    int value = 0;
    for (std::size_t i = pos; i < pos + count; ++i)
        value = value * 10 + (text[i] - '0');
    return value;
}

bool IsDate(std::string_view t)
{
    if (t.size() != 10 || !Digits(t, 0, 4) || t[4] != '-' || !Digits(t, 5, 2) || t[7] != '-' || !Digits(t, 8, 2))
        return false;
    const int month = Field(t, 5, 2);
    const int day = Field(t, 8, 2);
    return month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

bool IsTime(std::string_view t)
{
    if (t.size() != 8 || !Digits(t, 0, 2) || t[2] != ':' || !Digits(t, 3, 2) || t[5] != ':' || !Digits(t, 6, 2))
        return false;
    return Field(t, 0, 2) < 24 && Field(t, 3, 2) < 60 && Field(t, 6, 2) < 60;
}

// Time of day from "HH:MM:SS", "HH:MM" or decimal seconds since midnight.
std::optional<std::string> TimeOfDay(std::string_view t)
{
    if (IsTime(t))
        return std::string(t);
    if (t.size() == 5 && IsTime(std::string(t) + ":00"))
        return std::string(t) + ":00";
    if (auto seconds = WholeNumber<std::uint32_t>(t); seconds && *seconds < 86400) {
        const auto two = [](unsigned n) { return std::string{char('0' + n / 10), char('0' + n % 10)}; };
        return two(*seconds / 3600) + ":" + two(*seconds / 60 % 60) + ":" + two(*seconds % 60);
    }
    return std::nullopt;
}

template <class T>
std::optional<std::int64_t> Integer(std::string_view text)
{
    if (auto value = WholeNumber<T>(text))
        return static_cast<std::int64_t>(*value);
    return std::nullopt;
}

} // namespace

void AMOVALUE::SetValueType(AmoValueType newType)
{
    type = newType;
    data = std::monostate{};
}

bool AMOVALUE::FromString(std::string_view text)
{
    decltype(data) parsed;
    switch (type) {
    case AmoValueType_Boolean:
        if (text == "true" || text == "True" || text == "1")
            parsed = true;
        else if (text == "false" || text == "False" || text == "0")
            parsed = false;
        break;
    case AmoValueType_Int8:
        if (auto v = Integer<std::int8_t>(text))
            parsed = *v;
        break;
    case AmoValueType_UInt8:
        if (auto v = Integer<std::uint8_t>(text))
            parsed = *v;
        break;
    case AmoValueType_Int16:
        if (auto v = Integer<std::int16_t>(text))
            parsed = *v;
        break;
    case AmoValueType_UInt16:
        if (auto v = Integer<std::uint16_t>(text))
            parsed = *v;
        break;
    case AmoValueType_Int32:
        if (auto v = Integer<std::int32_t>(text))
            parsed = *v;
        break;
    case AmoValueType_UInt32:
    case AmoValueType_ObjectId:
        if (auto v = Integer<std::uint32_t>(text))
            parsed = *v;
        break;
    case AmoValueType_Float:
        if (auto v = WholeNumber<double>(text); v && std::isfinite(*v) &&
                                                std::fabs(*v) <= std::numeric_limits<float>::max())
            parsed = static_cast<double>(static_cast<float>(*v));
        break;
    case AmoValueType_Double:
        if (auto v = WholeNumber<double>(text); v && std::isfinite(*v))
            parsed = *v;
        break;
    case AmoValueType_String:
        parsed = std::string(text);
        break;
    case AmoValueType_Date:
        // Also the form with a midnight time that date-times are written in.
        if (IsDate(text))
            parsed = std::string(text);
        else if (text.size() == 19 && IsDate(text.substr(0, 10)) && text.substr(10) == " 00:00:00")
            parsed = std::string(text.substr(0, 10));
        break;
    case AmoValueType_DateTime:
        if (text.size() == 19 && IsDate(text.substr(0, 10)) && text[10] == ' ' && IsTime(text.substr(11)))
            parsed = std::string(text);
        else if (IsDate(text))
            parsed = std::string(text) + " 00:00:00";
        break;
    case AmoValueType_TimeOfDay:
        if (auto v = TimeOfDay(text))
            parsed = *v;
        break;
    default:
        break;
    }
    if (std::holds_alternative<std::monostate>(parsed))
        return false;
    data = std::move(parsed);
    return true;
}

bool AMOVALUE::Assign(const AMOVALUE& other)
{
    if (type == AmoValueType_Empty || type == AmoValueType_Unset || type == other.type) {
        *this = other;
        return true;
    }
    if (!other.HasValidValue())
        return false;
    return FromString(other.ToString());
}

std::string AMOVALUE::ToString() const
{
    if (const bool* b = std::get_if<bool>(&data))
        return *b ? "true" : "false";
    if (const std::int64_t* i = std::get_if<std::int64_t>(&data))
        return std::to_string(*i);
    if (const double* d = std::get_if<double>(&data)) {
        char buffer[32];
        const auto result = type == AmoValueType_Float
                                ? std::to_chars(buffer, buffer + sizeof buffer, static_cast<float>(*d))
                                : std::to_chars(buffer, buffer + sizeof buffer, *d);
        return std::string(buffer, result.ptr);
    }
    if (const SparseText* s = std::get_if<SparseText>(&data))
        return *s;
    return {};
}

AmoValueType AMOVALUE::GetValueTypeFromName(std::string_view name)
{
    for (const auto& entry : TYPE_NAMES)
        if (entry.type > AmoValueType_Unset && name == entry.name)
            return entry.type;
    return AmoValueType_Unset;
}

std::string AMOVALUE::GetNameFromValueType(AmoValueType type)
{
    for (const auto& entry : TYPE_NAMES)
        if (entry.type == type)
            return entry.name;
    return "Unknown";
}

void AMOVALUE::EnsureUTF8(std::string& text)
{
    static const std::string replacement = "\xEF\xBF\xBD";
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        if (const std::size_t length = Lurn::Utf8SequenceLength(text, i)) {
            out.append(text, i, length);
            i += length;
        } else {
            out += replacement;
            ++i;
        }
    }
    text = std::move(out);
}
