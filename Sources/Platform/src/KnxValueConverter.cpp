#include "KnxValueConverter.h"

namespace Lurn {

namespace {

// Main types whose sub types all convert alike.
struct MainEntry {
    std::uint16_t main;
    KnxValueConverter::Entry entry;
};

constexpr MainEntry MAIN_TYPES[] = {
    {1, {AmoValueType_Boolean, AmoValueType_UInt8}},   // switching, 1 bit
    {2, {AmoValueType_UInt8, AmoValueType_UInt8}},     // 1 bit controlled
    {3, {AmoValueType_Int8, AmoValueType_UInt8}},      // 3 bit controlled (dimming, blinds)
    {4, {AmoValueType_String, AmoValueType_UInt8}},    // character
    {5, {AmoValueType_UInt8, AmoValueType_Float}},     // 8 bit unsigned (percent, angle)
    {6, {AmoValueType_Int8, AmoValueType_Float}},      // 8 bit signed
    {7, {AmoValueType_UInt16, AmoValueType_UInt32}},   // 2 byte unsigned
    {8, {AmoValueType_Int16, AmoValueType_Int32}},     // 2 byte signed
    {9, {AmoValueType_Float, AmoValueType_Double}},    // 2 byte float
    {12, {AmoValueType_UInt32, AmoValueType_Double}},  // 4 byte unsigned
    {13, {AmoValueType_Int32, AmoValueType_Double}},   // 4 byte signed
    {14, {AmoValueType_Float, AmoValueType_Double}},   // 4 byte float
    {16, {AmoValueType_String, AmoValueType_String}},  // 14 character string
    {17, {AmoValueType_UInt8, AmoValueType_UInt8}},    // scene number
    {18, {AmoValueType_UInt8, AmoValueType_UInt8}},    // scene control
    {20, {AmoValueType_UInt8, AmoValueType_UInt8}},    // 8 bit enumeration
};

} // namespace

KnxValueConverter::Entry KnxValueConverter::GetEntry(const KNXDPT& dpt) const
{
    if (dpt.main == 10 && dpt.sub == 1)
        return {AmoValueType_TimeOfDay, AmoValueType_String};
    if (dpt.main == 11 && dpt.sub == 1)
        return {AmoValueType_Date, AmoValueType_String};
    for (const auto& type : MAIN_TYPES)
        if (type.main == dpt.main)
            return type.entry;
    return {};
}

} // namespace Lurn
