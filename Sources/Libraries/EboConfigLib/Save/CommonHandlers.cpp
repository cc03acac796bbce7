/*
 * Fills XML elements from an object by handlers that share their variables on one ArgumentStack. A
 * list element's Enter puts a copy of the object's sets, or the reversed listener addresses, on
 * the stack and sets a counter; the child elements then use that copy up. What is left in a map or
 * list is thus what is still unwritten, and a child that finds nothing for itself removes its tag.
 * The indices given to stack.Get must change together with the Variables that the enclosing
 * handlers push.
 */
#include "Save/CommonHandlers.h"

#include <algorithm>

namespace Lurn::Ebo {

namespace {

const AmoParameterSet* ParametersOf(const AmoObject* object)
{
    // A null object gives null here too, so callers need one test for both "no object" and "an
    // object without parameter sets".
    return dynamic_cast<const AmoParameterSet*>(object);
}

ParameterMap CopySet(const AmoParameterSet& parameters, const std::string& set, const AmoParameterSet::Set& values)
{
    ParameterMap copy;
    // A parameter that is a reference keeps its key but gets no value. The handlers then still
    // count and write the element, but leave its value as the file has it.
    for (const auto& [key, value] : values)
        copy[key] = parameters.GetReference(set, key) ? ParameterValue() : ParameterValue(value);
    return copy;
}

void FlagText(ArgumentStack& stack, XmlWriter::WritableTag& tag, bool (AmoObject::*flag)() const)
{
    // Without an object the text from the file stays.
    if (const AmoObject* object = stack.Get<const AmoObject*>(1))
        tag.text = (object->*flag)() ? "true" : "false";
}

} // namespace

ParameterMap CopyParameterSet(const AmoObject* object, const std::string& set)
{
    const AmoParameterSet* parameters = ParametersOf(object);
    if (!parameters)
        return {};
    const auto& sets = parameters->GetParameterSets();
    const auto found = sets.find(set);
    // An unknown set gives an empty map, the same result as for a set without parameters.
    return found == sets.end() ? ParameterMap() : CopySet(*parameters, set, found->second);
}

SetMap CopyParameterSets(const AmoObject* object)
{
    SetMap copy;
    if (const AmoParameterSet* parameters = ParametersOf(object))
        for (const auto& [name, values] : parameters->GetParameterSets())
            copy[name] = CopySet(*parameters, name, values);
    return copy;
}

void EnabledFlag::Enter(RewriterBase&, ArgumentStack& stack, XmlWriter::WritableTag& tag)
{
    FlagText(stack, tag, &AmoObject::IsEnabled);
}

void VisibleFlag::Enter(RewriterBase&, ArgumentStack& stack, XmlWriter::WritableTag& tag)
{
    FlagText(stack, tag, &AmoObject::IsVisible);
}

void OwnParameter::Enter(RewriterBase&, ArgumentStack& stack, XmlWriter::WritableTag& tag)
{
    auto& parameters = stack.Get<ParameterMap>(1);
    // The map is keyed by the bare name, so "conf:Name" is looked up as "Name".
    const auto found = parameters.find(std::string(WithoutConfPrefix(tag.name)));
    if (found == parameters.end()) {
        tag.Remove();
        return;
    }
    if (found->second)
        tag.text = *found->second;
    // Each parameter serves one element: a second element of the same name finds nothing and is
    // removed.
    parameters.erase(found);
}

// Stack inside conf:ParameterSets: set map (1), cursor (2), set counter (3), object slot (4).
void ParameterSetList::Enter(RewriterBase&, ArgumentStack& stack, XmlWriter::WritableTag&)
{
    const AmoObject* object = stack.Get<const AmoObject*>(4);
    auto& sets = stack.Get<SetMap>(1);
    auto& cursor = stack.Get<SetCursor>(2);
    auto& counter = stack.Get<unsigned>(3);
    // Both the counter and the cursor are cleared, so that no set counts as open or outstanding
    // when there is no object.
    if (!object) {
        counter = 0;
        cursor.reset();
        return;
    }
    sets = CopyParameterSets(object);
    // The cursor holds a name and not an iterator, so it stays valid when sets are erased from the
    // map.
    cursor = sets.empty() ? SetCursor() : SetCursor(sets.begin()->first);
    counter = static_cast<unsigned>(sets.size());
}

// Stack inside conf:ParameterSet: parameters (1), parameter counter (2),
// set map (3), cursor (4), set counter (5).
void Detail::EnterParameterSet(ArgumentStack& stack, XmlWriter::WritableTag& tag, const std::string& skip)
{
    // An element that names its set gets that set; one without a name gets the first set left, in
    // the map's key order. The cursor tells LeaveParameterSet which set is done, so every path
    // through here has to set or clear it.
    auto& parameters = stack.Get<ParameterMap>(1);
    auto& parameterCounter = stack.Get<unsigned>(2);
    auto& sets = stack.Get<SetMap>(3);
    auto& cursor = stack.Get<SetCursor>(4);
    auto& setCounter = stack.Get<unsigned>(5);
    const std::string name = tag.attrs["Set"];
    if (!name.empty()) {
        const auto found = sets.find(name);
        if (found == sets.end()) {
            // With no cursor, LeaveParameterSet erases nothing.
            cursor.reset();
            parameterCounter = 0;
            tag.Remove();
            // With sets A and B the counter starts at 2. An element naming an unknown set X raises
            // it to 3, so X does not use up the place of A or B.
            ++setCounter; // one more element for a set still unwritten
            return;
        }
        cursor = name;
        // This is a copy: ParameterEntry erases from it while the set map keeps its entry until
        // LeaveParameterSet.
        parameters = found->second;
        parameterCounter = static_cast<unsigned>(parameters.size());
        return;
    }
    if (sets.empty()) {
        cursor.reset();
        parameterCounter = 0;
        tag.Remove();
        return;
    }
    cursor = sets.begin()->first;
    // The cursor stays on the skipped set although the tag goes, so that LeaveParameterSet can
    // drop it and the next unnamed element does not meet it again.
    if (*cursor == skip) {
        parameterCounter = 0;
        tag.Remove();
        return;
    }
    tag.attrs["Set"] = *cursor;
    parameters = sets.begin()->second;
    parameterCounter = static_cast<unsigned>(parameters.size());
}

void Detail::LeaveParameterSet(ArgumentStack& stack)
{
    auto& sets = stack.Get<SetMap>(3);
    auto& cursor = stack.Get<SetCursor>(4);
    if (cursor)
        sets.erase(*cursor);
}

// Stack inside conf:Parameter: parameters (1), parameter counter (2).
void ParameterEntry::Enter(RewriterBase&, ArgumentStack& stack, XmlWriter::WritableTag& tag)
{
    auto& parameters = stack.Get<ParameterMap>(1);
    auto& counter = stack.Get<unsigned>(2);
    const std::string key = tag.attrs["Key"];
    // An element with a key takes that parameter; one without takes the first parameter left, so
    // unnamed elements come out in key order.
    if (!key.empty()) {
        const auto found = parameters.find(key);
        if (found == parameters.end()) {
            tag.Remove();
            // With two parameters, an element with an unknown key raises the counter from 2 to 3,
            // which leaves room for both.
            ++counter; // one more element for a parameter still unwritten
            return;
        }
        if (found->second)
            tag.attrs["Value"] = *found->second;
        parameters.erase(found);
        return;
    }
    if (parameters.empty()) {
        tag.Remove();
        return;
    }
    const auto first = parameters.begin();
    tag.attrs["Key"] = first->first;
    // For a reference only the key is written.
    if (first->second)
        tag.attrs["Value"] = *first->second;
    parameters.erase(first);
}

// Stack inside the root's children: object slot (1), KNX record (2).
void KnxAddressText::Enter(RewriterBase&, ArgumentStack& stack, XmlWriter::WritableTag& tag)
{
    if (!stack.Get<const AmoObject*>(1))
        return;
    // An object without a record still gets definite texts: "false", "0" or an empty text, so no
    // old address stays in the file.
    const auto& record = stack.Get<std::optional<KNXADR>>(2);
    const auto number = [&record](auto field) { return record ? std::to_string(field(*record)) : std::string("0"); };
    if (tag.name == "conf:KnxIntegration")
        tag.text = record ? "true" : "false";
    else if (tag.name == "conf:ReadGroupAddress")
        tag.text = number([](const KNXADR& a) { return a.read; });
    else if (tag.name == "conf:WriteGroupAddress")
        tag.text = number([](const KNXADR& a) { return a.write; });
    else if (tag.name == "conf:SizeInBit")
        tag.text = number([](const KNXADR& a) { return unsigned(a.dpt.size); });
    else if (tag.name == "conf:DataTypeKnx")
        tag.text = record ? DataTypeText(record->dpt) : std::string();
    else if (tag.name == "conf:DataTypeKnxString" && !record)
        tag.text.clear();
}

// Stack inside conf:ListenerGroupAddresses: counter (1), object slot (2), KNX record (3).
void ListenerAddresses::Enter(RewriterBase&, ArgumentStack& stack, XmlWriter::WritableTag&)
{
    auto& counter = stack.Get<unsigned>(1);
    auto& record = stack.Get<std::optional<KNXADR>>(3);
    if (!stack.Get<const AmoObject*>(2) || !record) {
        counter = 0;
        return;
    }
    // NextListenerAddress takes from the back, so the reversal restores the record's order: 1, 2,
    // 3 becomes 3, 2, 1 and is written as 1, 2, 3.
    std::reverse(record->listeners.begin(), record->listeners.end());
    counter = static_cast<unsigned>(record->listeners.size());
}

void ListenerAddress::Enter(RewriterBase&, ArgumentStack& stack, XmlWriter::WritableTag& tag)
{
    // This handler pushes nothing itself, so the record has the same distance as in
    // ListenerAddresses.
    auto& record = stack.Get<std::optional<KNXADR>>(3);
    if (!record) {
        tag.Remove();
        return;
    }
    NextListenerAddress(record->listeners, tag);
}

std::string DataTypeText(const KNXDPT& type)
{
    if (type.main == 0)
        return {};
    // The sub number in at least three digits.
    std::string text = std::to_string(type.main);
    // Main 5 with sub 10 gives "5" + ".0" + "10", so "5.010"; sub 100 needs no zeros and gives
    // "5.100".
    text += type.sub < 10 ? ".00" : type.sub < 100 ? ".0" : ".";
    text += std::to_string(type.sub);
    return text;
}

void NextListenerAddress(std::vector<std::uint16_t>& reversed, XmlWriter::WritableTag& tag)
{
    if (reversed.empty()) {
        tag.Remove();
        return;
    }
    tag.text = std::to_string(reversed.back());
    reversed.pop_back();
}

} // namespace Lurn::Ebo
