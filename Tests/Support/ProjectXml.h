#pragma once
// Small builders for project files in tests: an element in the
// configuration namespace and its children, and a project file.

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

// A project file of data model version 3 with the entity id and the further children.
inline std::string ProjectFile(const std::string& id, const std::string& extra = "")
{
    return Element("Project", Child("EntityId", id) + Child("EntityName", "Project") + Child("DataModelVersion", "3") +
                                  extra);
}

} // namespace TestSupport
