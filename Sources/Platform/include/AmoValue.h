#pragma once
// Values of the object model: a value type and, when valid, a value of it.

#include "SparseText.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

// Value types. A type's name is the last part of its URN
// "de.lurn.schema.valuetypes.<name>".
enum AmoValueType : std::uint8_t {
    AmoValueType_Empty = 0,
    AmoValueType_Unset = 1,
    AmoValueType_Boolean = 2,
    AmoValueType_Int8 = 3,
    AmoValueType_UInt8 = 4,
    AmoValueType_Int16 = 5,
    AmoValueType_UInt16 = 6,
    AmoValueType_Int32 = 7,
    AmoValueType_UInt32 = 8,
    AmoValueType_Float = 9,
    AmoValueType_String = 10,
    AmoValueType_Date = 11,
    AmoValueType_DateTime = 12,
    AmoValueType_Double = 13,
    AmoValueType_TimeOfDay = 14,
    AmoValueType_ObjectId = 20,
};

class AMOVALUE {
public:
    AMOVALUE() = default; // type 1, no valid value
    explicit AMOVALUE(AmoValueType type) : type(type) {}
    explicit AMOVALUE(std::string text) : data(std::move(text)), type(AmoValueType_String) {}

    AmoValueType GetValueType() const { return type; }
    // Sets the type and drops the value.
    void SetValueType(AmoValueType newType);
    bool HasValidValue() const { return !std::holds_alternative<std::monostate>(data); }

    // Takes the other value, converted to this value's type; a value of type
    // 0 or 1 takes the other's type. On failure nothing changes. Never throws.
    bool Assign(const AMOVALUE& other);
    // Reads the text in this value's type. On failure nothing changes.
    bool FromString(std::string_view text);
    // "true"/"false", decimal numbers, shortest round-trip floats,
    // "YYYY-MM-DD", "YYYY-MM-DD HH:MM:SS", "HH:MM:SS"; "" without a value.
    std::string ToString() const;

    // 1 for an unknown name.
    static AmoValueType GetValueTypeFromName(std::string_view name);
    // "Unknown" for a type without a name.
    static std::string GetNameFromValueType(AmoValueType type);
    // Replaces every invalid UTF-8 sequence by U+FFFD.
    static void EnsureUTF8(std::string& text);

    bool operator==(const AMOVALUE&) const = default;

private:
    // Booleans as bool, integers and object ids as int64, floats as double,
    // texts, dates and times as their text form (one pointer while the
    // value is not a text). The type fills the padding after the variant's
    // index.
    [[no_unique_address]] std::variant<std::monostate, bool, std::int64_t, double, SparseText> data;
    AmoValueType type = AmoValueType_Unset;
};
