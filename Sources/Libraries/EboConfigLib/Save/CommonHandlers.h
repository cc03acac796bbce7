#pragma once
// Handler kinds that several file kinds share: the object slot that the
// file's identity fills, the modification time stamp, element texts taken
// from the object's metadata, flags, the object's own parameter set, the
// list of its other parameter sets, and the KNX address elements.
//
// Each kind reads its variables by their distance from the top of the
// handler stack, as the element's place in its file gives it; the comment
// of a kind says where it stands.

#include "Core/ConfigurationNamespace.h"
#include "Save/RewriteFrame.h"

#include "AmoParameterSet.h"
#include "KnxTypes.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace Lurn::Ebo {

// Pushed by the root element: the object the file describes (null until found).
struct ObjectSlot {
    using Variables = Vars<const AmoObject*>;
    static constexpr std::size_t reads = 1;
};

// conf:EntityId: looks the file's object up by the GUID the element holds.
template <class T>
struct EntityIdOf : Reads<1> {
    static void Enter(RewriterBase& rewriter, ArgumentStack& stack, XmlWriter::WritableTag& tag)
    {
        stack.Get<const AmoObject*>(1) = rewriter.GetDomObject<T>(tag.text).get();
    }
};

// conf:LastModified: the current UTC time stamp, also without an object.
struct LastModified : Reads<0> {
    static void Enter(RewriterBase&, ArgumentStack&, XmlWriter::WritableTag& tag)
    {
        tag.text = DomWorker::GetEboCurrentDateTime(false);
    }
};

// An element whose text is the object's metadata under the element's name
// without "conf:"; unchanged without an object or without that key.
struct MetaDataText : Reads<1> {
    static void Enter(RewriterBase&, ArgumentStack& stack, XmlWriter::WritableTag& tag)
    {
        const AmoObject* object = stack.Get<const AmoObject*>(1);
        if (!object)
            return;
        if (auto value = object->GetMetaData(WithoutConfPrefix(tag.name)))
            tag.text = *value;
    }
};

// A parameter as the rewriters copy it: its text, or none for a parameter
// that refers to one of another object (its text is not the object's own).
using ParameterValue = std::optional<std::string>;
using ParameterMap = std::map<std::string, ParameterValue>;
using SetMap = std::map<std::string, ParameterMap>;
// A set of the set map by name; none for the end.
using SetCursor = std::optional<std::string>;

// The parameters of one set of the object; empty when it has none.
ParameterMap CopyParameterSet(const AmoObject* object, const std::string& set);
// Every set of the object.
SetMap CopyParameterSets(const AmoObject* object);

// conf:Enabled / conf:Visible as children of the root (object slot on top).
struct EnabledFlag : Reads<1> {
    static void Enter(RewriterBase&, ArgumentStack& stack, XmlWriter::WritableTag& tag);
};
struct VisibleFlag : Reads<1> {
    static void Enter(RewriterBase&, ArgumentStack& stack, XmlWriter::WritableTag& tag);
};

// The element whose children are the parameters of the object's own set
// (a child of the root): pushes the set's parameters.
template <class Set>
struct OwnParameterSet {
    using Variables = Vars<ParameterMap>;
    static constexpr std::size_t reads = 2; // the map, the object slot
    static void Enter(RewriterBase&, ArgumentStack& stack, XmlWriter::WritableTag& tag)
    {
        const AmoObject* object = stack.Get<const AmoObject*>(2);
        if (!object)
            return;
        if (Set::attribute)
            tag.attrs["ParameterSet"] = Set::name;
        stack.Get<ParameterMap>(1) = CopyParameterSet(object, Set::name);
    }
};
// The parameter set that channel files and the channels of components own.
struct ChannelSet {
    static constexpr const char* name = "Channel";
    static constexpr bool attribute = false;
};
using OwnChannelSet = OwnParameterSet<ChannelSet>;

// Any child of that element: filled from the map by its name (without a
// "conf:" prefix, as the loader keys it), removed when the map lacks it.
struct OwnParameter : Reads<1> {
    static void Enter(RewriterBase&, ArgumentStack& stack, XmlWriter::WritableTag& tag);
};

// conf:ParameterSets (a child of the root): pushes the set counter, the
// cursor and the object's sets.
struct ParameterSetList {
    using Variables = Vars<unsigned, SetCursor, SetMap>;
    static constexpr std::size_t reads = 4;
    static void Enter(RewriterBase&, ArgumentStack& stack, XmlWriter::WritableTag& tag);
};
// conf:ParameterSet inside it: pushes the parameter counter and the set's
// parameters. Skip names the set that the own parameter set element writes.
template <class Skip>
struct ParameterSetEntry {
    using Variables = Vars<unsigned, ParameterMap>;
    static constexpr std::size_t reads = 5;
    static void Enter(RewriterBase&, ArgumentStack& stack, XmlWriter::WritableTag& tag);
    static void Leave(RewriterBase&, ArgumentStack& stack, XmlWriter::WritableTag& tag);
};
// conf:Parameter inside a conf:ParameterSet.
struct ParameterEntry : Reads<2> {
    static void Enter(RewriterBase&, ArgumentStack& stack, XmlWriter::WritableTag& tag);
};

namespace Detail {
void EnterParameterSet(ArgumentStack& stack, XmlWriter::WritableTag& tag, const std::string& skip);
void LeaveParameterSet(ArgumentStack& stack);
} // namespace Detail

template <class Skip>
void ParameterSetEntry<Skip>::Enter(RewriterBase&, ArgumentStack& stack, XmlWriter::WritableTag& tag)
{
    Detail::EnterParameterSet(stack, tag, Skip::name);
}

template <class Skip>
void ParameterSetEntry<Skip>::Leave(RewriterBase&, ArgumentStack& stack, XmlWriter::WritableTag&)
{
    Detail::LeaveParameterSet(stack);
}

// The root of a file with a KNX address record: the record, then the
// object slot on top.
struct KnxObjectSlot {
    using Variables = Vars<std::optional<KNXADR>, const AmoObject*>;
    static constexpr std::size_t reads = 2;
};
// conf:EntityId in such a file: the object and its KNX addresses.
template <class T>
struct EntityIdWithKnx : Reads<2> {
    static void Enter(RewriterBase& rewriter, ArgumentStack& stack, XmlWriter::WritableTag& tag)
    {
        const AmoObject* object = rewriter.GetDomObject<T>(tag.text).get();
        stack.Get<const AmoObject*>(1) = object;
        if (object && rewriter.Dom().dom)
            stack.Get<std::optional<KNXADR>>(2) =
                rewriter.Dom().dom->GetDataPointKnxAddressHandler().GetKnxAddressInformation(object->GetObjectID());
    }
};
// "main.sub" with the sub number in three digits (9.001); empty for main number 0.
std::string DataTypeText(const KNXDPT& type);
// Fills a conf:GroupAddress from the back of a reversed listener list (the
// entry then leaves the list), or removes it when the list is empty.
void NextListenerAddress(std::vector<std::uint16_t>& reversed, XmlWriter::WritableTag& tag);

// The address elements, children of that root.
struct KnxAddressText : Reads<2> {
    static void Enter(RewriterBase&, ArgumentStack& stack, XmlWriter::WritableTag& tag);
};
// conf:ListenerGroupAddresses: pushes the number of listener addresses.
struct ListenerAddresses {
    using Variables = Vars<unsigned>;
    static constexpr std::size_t reads = 3;
    static void Enter(RewriterBase&, ArgumentStack& stack, XmlWriter::WritableTag& tag);
};
// conf:GroupAddress inside it: the next listener address, or removed.
struct ListenerAddress : Reads<3> {
    static void Enter(RewriterBase&, ArgumentStack& stack, XmlWriter::WritableTag& tag);
};

// conf:EntityName as a child of the root: the object's entity name, as stored.
struct EntityNameText : Reads<1> {
    static void Enter(RewriterBase&, ArgumentStack& stack, XmlWriter::WritableTag& tag)
    {
        if (const AmoObject* object = stack.Get<const AmoObject*>(1))
            tag.text = object->entityName;
    }
};

// conf:IconId as a child of the root: the icon id of a T in signed decimal.
template <class T>
struct IconIdOf : Reads<1> {
    static void Enter(RewriterBase&, ArgumentStack& stack, XmlWriter::WritableTag& tag)
    {
        if (const AmoObject* object = stack.Get<const AmoObject*>(1))
            tag.text = std::to_string(static_cast<const T*>(object)->iconId);
    }
};

} // namespace Lurn::Ebo
