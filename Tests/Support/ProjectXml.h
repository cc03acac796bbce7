#pragma once
// Small builders for project files in tests: an element in the
// configuration namespace and its children.

#include <string>

namespace TestSupport {

// <conf:tag xmlns:conf="..."> children </conf:tag>
inline std::string Element(const std::string& tag, const std::string& children)
{
    return "<conf:" + tag + R"( xmlns:conf="urn:lurn:ebo:configuration">)" + children + "</conf:" + tag + ">";
}

// <conf:tag>text</conf:tag>
inline std::string Child(const std::string& tag, const std::string& text)
{
    return "<conf:" + tag + ">" + text + "</conf:" + tag + ">";
}

} // namespace TestSupport
