#pragma once
// Handler kinds that several file kinds share: the object slot that the
// file's identity fills, the modification time stamp, and element texts
// taken from the object's metadata.

#include "Save/RewriteFrame.h"

namespace Lurn::Ebo {

// Pushed by the root element: the object the file describes (null until found).
struct ObjectSlot {
    using Variables = Vars<const AmoObject*>;
    static constexpr std::size_t reads = 1;
};

// conf:EntityId: looks the file's object up by the GUID the element holds.
template <class T>
struct EntityIdOf {
    using Variables = Vars<>;
    static constexpr std::size_t reads = 1;
    static void Enter(RewriterBase& rewriter, ArgumentStack& stack, XmlWriter::WritableTag& tag)
    {
        stack.Get<const AmoObject*>(1) = rewriter.GetDomObject<T>(tag.text).get();
    }
};

// conf:LastModified: the current UTC time stamp, also without an object.
struct LastModified {
    using Variables = Vars<>;
    static constexpr std::size_t reads = 0;
    static void Enter(RewriterBase&, ArgumentStack&, XmlWriter::WritableTag& tag)
    {
        tag.text = DomWorker::GetEboCurrentDateTime(false);
    }
};

// An element whose text is the object's metadata under the element's name
// without "conf:"; unchanged without an object or without that key.
struct MetaDataText {
    using Variables = Vars<>;
    static constexpr std::size_t reads = 1;
    static void Enter(RewriterBase&, ArgumentStack& stack, XmlWriter::WritableTag& tag)
    {
        const AmoObject* object = stack.Get<const AmoObject*>(1);
        if (!object || tag.name.size() <= 5)
            return;
        if (auto value = object->GetMetaData(std::string_view(tag.name).substr(5)))
            tag.text = *value;
    }
};

} // namespace Lurn::Ebo
