// The typed element file's rewriter: the element's entity name, icon, sort
// index in its parent and its "Visu" parameters, and the modification time.

#include "Save/CommonHandlers.h"
#include "Save/RewriteKinds.h"

#include "AmoProjectObjects.h"
#include "XmlName.h"

namespace Lurn::Ebo {

namespace {

const char* const visu = "Visu";

using EntityIdOfTypedElement = EntityIdOf<AmoTypedElement>;
using TypedElementIconId = IconIdOf<AmoTypedElement>;

// conf:SmartIndex: the element's sort index in its parent typed element;
// unchanged without a parent or without an index there.
struct SortIndexInParent : Reads<1> {
    static void Enter(RewriterBase& rewriter, ArgumentStack& stack, XmlWriter::WritableTag& tag)
    {
        const auto* element = static_cast<const AmoTypedElement*>(stack.Get<const AmoObject*>(1));
        AmoObjectMap* objects = rewriter.Objects();
        if (!element || element->parentId == AMO_INVALID_ID || !objects)
            return;
        const auto parent = std::dynamic_pointer_cast<AmoTypedElement>(objects->GetObject_ptr(element->parentId));
        if (!parent)
            return;
        if (std::string index = parent->GetSortIndexByID(element->GetObjectID()); !index.empty())
            tag.text = std::move(index);
    }
};

// conf:TypedElementParameters: pushes the counter of parameters that no
// existing element holds, then the "Visu" parameters.
struct TypedElementParameters {
    using Variables = Vars<unsigned, ParameterMap>;
    static constexpr std::size_t reads = 3; // map, counter, object slot
    static void Enter(RewriterBase&, ArgumentStack& stack, XmlWriter::WritableTag& tag)
    {
        auto& parameters = stack.Get<ParameterMap>(1);
        if (const AmoObject* object = stack.Get<const AmoObject*>(3)) {
            tag.attrs["ParameterSet"] = visu;
            parameters = CopyParameterSet(object, visu);
        }
        stack.Get<unsigned>(2) = static_cast<unsigned>(parameters.size());
    }
};

// An existing parameter element: filled by its name (a "conf:" prefix is
// cut off, as the loader keys it) or removed; one placeholder fewer.
struct ExistingTypedParameter : Reads<2> {
    static void Enter(RewriterBase& rewriter, ArgumentStack& stack, XmlWriter::WritableTag& tag)
    {
        const std::size_t before = stack.Get<ParameterMap>(1).size();
        OwnParameter::Enter(rewriter, stack, tag);
        auto& counter = stack.Get<unsigned>(2);
        if (stack.Get<ParameterMap>(1).size() < before && counter > 0)
            --counter;
    }
};

// A placeholder: takes the name and value of the first parameter still
// unwritten. A name that is no XML name would break the file, so such a
// parameter is not written.
struct NewTypedParameter : Reads<1> {
    static void Enter(RewriterBase&, ArgumentStack& stack, XmlWriter::WritableTag& tag)
    {
        auto& parameters = stack.Get<ParameterMap>(1);
        if (parameters.empty()) {
            tag.Remove();
            return;
        }
        const auto first = parameters.begin();
        if (!IsXmlName(first->first)) {
            Reporter(__func__).Log(LogLevel::Warning, "Parameter \"" + first->first + "\" of set \"" + visu +
                                                          "\" is no valid element name; not written.");
            parameters.erase(first);
            tag.Remove();
            return;
        }
        tag.name = first->first;
        if (first->second)
            tag.text = *first->second;
        tag.attrs["ParameterSet"] = visu;
        parameters.erase(first);
    }
};

RewriteDescription Build()
{
    RewriteDescription d;
    d.kind = "TypedElements";
#include "Save/DescRows.h"
#include "EboDesc/TypedElements.def"
#include "Save/DescRowsEnd.h"
    return d;
}

} // namespace

const RewriteDescription& TypedElementsDescription()
{
    static const RewriteDescription description = Build();
    return description;
}

} // namespace Lurn::Ebo
