#pragma once
// Small builders for project files in tests: an element in the
// configuration namespace and its children, a project file and an
// association file.

#include <initializer_list>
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

// One end of an association: the object's category and entity id, and the
// href of its folder ("$" + uid when not given).
struct AssocEnd {
    std::string cat;
    std::string uid;
    std::string href = {};
};

// <Association><End href cat uid/><End href cat uid/></Association>
inline std::string Association(const AssocEnd& first, const AssocEnd& second)
{
    std::string text = "<Association>";
    for (const AssocEnd* end : {&first, &second})
        text += "<End href=\"" + (end->href.empty() ? "$" + end->uid : end->href) + "\" cat=\"" + end->cat +
                "\" uid=\"" + end->uid + "\"/>";
    return text + "</Association>";
}

} // namespace TestSupport
