#pragma once
// Masks the object ids that a load hands out, so that the dumps (JSON or
// text) of two loads of the same project compare equal. Needs no GoogleTest.

#include <regex>
#include <string>

namespace TestSupport {

// The text with every id from the stand-in's fresh range (seven digits
// from 1 000 000) as "#".
inline std::string MaskIds(const std::string& text)
{
    static const std::regex id("\\b1[0-9]{6}\\b");
    return std::regex_replace(text, id, "#");
}

} // namespace TestSupport
