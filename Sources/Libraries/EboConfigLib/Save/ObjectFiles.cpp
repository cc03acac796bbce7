// The files of users, user profiles, object references and KNX data points
// made on the device. Each is written with a one-space indent. A user's
// password travels only as the hash that the platform holds, and no element
// text is logged.

#include "Save/CommonHandlers.h"
#include "Save/Creation.h"
#include "Save/EboFileCreator.h"

#include "Core/Report.h"
#include "Core/Processor.h"

#include "AmoModel.h"
#include "AmoProjectObjects.h"

#include <boost/algorithm/string/case_conv.hpp>

namespace fs = boost::filesystem;

namespace Lurn::Ebo {

namespace {

// The four Create methods pass this on to AddObjectFile or Write, so it has to change here for all
// object files at once.
constexpr const char* objectIndent = " ";

std::string Flag(bool value)
{
    return value ? "true" : "false";
}

// Adds one element per address in the vector's order, as the plain decimal of the 16-bit value:
// group address 1/1/1 is held as 2305 and written as "2305". An empty vector adds nothing to the
// list.
void AppendListeners(pugi::xml_node list, const std::vector<std::uint16_t>& listeners)
{
    for (const std::uint16_t address : listeners)
        EboFileCreator::AppendText(list, Processor::tagGroupAddress, std::to_string(address));
}

} // namespace

// Writes the user's file under "users" and then makes a folder beside it, both named through the
// same GUID. A failure in either step returns false before Keep is reached, so the creation is
// confirmed only when the file and the folder both exist.
bool EboFileCreator::CreateUser(const AmoUser& user, const fs::path& projectPath) const
{
    const Reporter report(__func__);
    report.Log(LogLevel::Trace, "creating user file: " + user.GetName());
    Creation creation(*dom, report);
    NewFile file = CreateEmptyFile(Processor::tagUser);
    auto root = file.document.document_element();
    AddDefaultElements(root, file.guid, user.GetDisplayName(), user.GetName());
    // The DOM or its model may be absent; users is then null and the smart index below becomes 0
    // instead of the call failing.
    const auto model = dom->dom ? dom->dom->GetRoot_ptr() : nullptr;
    const auto users = model ? model->GetUsers_ptr() : nullptr;
    // The smart index is the number of users in the model at this moment: with three users there
    // it is "3". The element for a needed password change is not a true/false flag like its
    // neighbours: it carries a fresh GUID when the change is due and is empty when it is not.
    Append(root, {{Processor::tagRemovable, Flag(user.removable)},
                  {Processor::tagVisible, "true"},
                  {Processor::tagIsEditable, "true"},
                  {Processor::tagComment, ""},
                  {Processor::tagBuiltInType, "User"},
                  {Processor::tagPinCode, ""},
                  {Processor::tagResetPinCode, "false"},
                  {Processor::tagSmartIndex, std::to_string(users ? users->GetSize() : 0)},
                  {Processor::tagPassword, user.GetPasswordHash()},
                  {Processor::tagPasswordNeedsChangeByUser,
                   user.GetPasswordNeedsChangeByUser() ? GenerateGuid() : std::string()},
                  {Processor::tagResetPassword, "false"}});

    const fs::path dir = projectPath / "users";
    if (!creation.AddObjectFile(file.guid, user, ContainerId(AmoType::Users), file.document, dir, objectIndent))
        return false;
    // The user's own folder, empty until associations come.
    if (!creation.MakeDirectories(dir / ("$" + file.guid)))
        return false;
    // Must stay the last step: every return above it leaves the creation unconfirmed.
    creation.Keep();
    return true;
}

// A profile has no fixed folder as users and object references have. Its path depends on the
// object itself, so WriteAtObjectPath registers it under parentId and works out the place.
bool EboFileCreator::CreateProfile(const AmoTypedElement& profile) const
{
    const Reporter report(__func__);
    Creation creation(*dom, report);
    NewFile file = CreateEmptyFile(Processor::tagTypedElement);
    auto root = file.document.document_element();
    // The entity name goes where a user's display name goes; the object's own name comes last.
    AddDefaultElements(root, file.guid, profile.entityName, profile.GetName());
    Append(root, {{Processor::tagSmartIndex, "1"},
                  {Processor::tagDescription, ""},
                  {Processor::tagType, profile.type},
                  {Processor::tagSubtype, profile.subtype},
                  {Processor::tagUiType, "NoSubType"},
                  {Processor::tagComment, ""},
                  {Processor::tagCommentVisible, "false"},
                  {Processor::tagTilesize, "1"},
                  {Processor::tagIconId, std::to_string(profile.iconId)},
                  {Processor::tagShowHierarchical, "false"}});

    if (!WriteAtObjectPath(creation, file, profile, profile.parentId))
        return false;
    creation.Keep();
    return true;
}

// Takes the KNX elements from the address record that the model's handler holds under the
// reference's object ID, not from the reference itself. Both branches write the same five elements
// after the integration flag, filled or empty, so the layout of the file does not depend on
// whether a record exists.
bool EboFileCreator::CreateObjectRef(const AmoObjectRef& reference) const
{
    const Reporter report(__func__);
    Creation creation(*dom, report);
    NewFile file = CreateEmptyFile(Processor::tagObjectRef);
    auto root = file.document.document_element();
    AddDefaultElements(root, file.guid, reference.GetName(), reference.GetName());
    // A missing DOM gives an empty optional, which is then treated just like an object without a
    // KNX record.
    const auto record = dom->dom ? dom->dom->GetDataPointKnxAddressHandler().GetKnxAddressInformation(
                                       reference.GetObjectID())
                                 : std::nullopt;
    Append(root, {{Processor::tagKnxIntegration, Flag(record.has_value())}});
    if (record) {
        // A type without a main number stays empty: the loader refuses "0.000".
        Append(root, {{Processor::tagReadGroupAddress, std::to_string(record->read)},
                      {Processor::tagWriteGroupAddress, std::to_string(record->write)},
                      {Processor::tagKnxDpt, DataTypeText(record->dpt)},
                      {Processor::tagSizeInBit, std::to_string(unsigned(record->dpt.size))}});
        // The list element is made even when the record has no listeners, to match the empty one
        // of the other branch.
        AppendListeners(root.append_child(Processor::tagListenerGroupAddresses), record->listeners);
    } else {
        Append(root, {{Processor::tagReadGroupAddress, ""},
                      {Processor::tagWriteGroupAddress, ""},
                      {Processor::tagKnxDpt, ""},
                      {Processor::tagSizeInBit, ""},
                      {Processor::tagListenerGroupAddresses, ""}});
    }

    // In the configuration directory's folder, not the project's.
    if (!creation.AddObjectFile(file.guid, reference, ContainerId(AmoType::ObjectRefs), file.document,
                                dom->projectRoot / "objectrefs", objectIndent))
        return false;
    creation.Keep();
    return true;
}

// Checks the channel and the name before WriteAtObjectPath registers or writes anything, so a
// refused data point gets no file. The elements are appended in several groups because the data
// point type in the middle is optional, while the order of the rest is fixed.
bool EboFileCreator::CreateKnxDP(const AmoKnxDP& dataPoint) const
{
    const Reporter report(__func__);
    Creation creation(*dom, report);
    NewFile file = CreateEmptyFile(Processor::tagKnxDataPoint);
    // The channel is needed twice: to confirm the name below, and as the parent under which the
    // file is registered at the end.
    const auto channel = dataPoint.GetChannel_ptr();
    if (!channel) {
        report.Log(LogLevel::Error, "Failed to get parent channel for object " + dataPoint.GetName());
        return false;
    }
    // The load binds the file to the data point of its channel that has its
    // logical name: the name must lead back to this data point.
    if (channel->DataPoints().Get_ptr(dataPoint.GetName()).get() != &dataPoint) {
        // The test compares addresses, not contents, so it ends here both when the channel finds
        // nothing under the name and when it finds another data point. If two share the name
        // "Switch" and the channel returns the first, the second is refused.
        report.Log(LogLevel::Error, "KNX data point '" + dataPoint.GetName() + "' is not the one that its channel " +
                                        channel->GetName() +
                                        " knows by its name: no file is written, the next load would give it "
                                        "to another data point.");
        return false;
    }

    auto root = file.document.document_element();
    AddDefaultElements(root, file.guid, dataPoint.GetName(), dataPoint.GetName());
    // A bit set: 1 is read, 2 is write, 4 is event. A value of 5 writes read and event as "true"
    // and write as "false".
    const std::uint8_t operations = dataPoint.GetOperations();
    // Decides whether a default value is written: its text goes out only for defaultvalue. For
    // other kinds that element is empty, but the kind's name is still written, in lower case.
    const auto init = dataPoint.GetDefaultValueInitType();
    const KNXADR& address = dataPoint.address;
    // Used for two elements below, which must carry the same type text.
    const std::string type = DataTypeText(address.dpt);
    Append(root,
           {{Processor::tagEnabled, Flag(dataPoint.IsEnabled())},
            {Processor::tagVisible, Flag(dataPoint.IsVisible())},
            {Processor::tagValueTypeUrn,
             "de.lurn.schema.valuetypes." + AMOVALUE::GetNameFromValueType(dataPoint.GetValueType())},
            {Processor::tagValueSubTypeUrn,
             "de.lurn.schema.subtypes." + AmoDP::GetNameFromValueSubType(dataPoint.GetValueSubType())}});
    // The load refuses an empty type, but takes a file without one.
    const AmoDP::Extras& extras = dataPoint.GetExtras();
    if (!extras.extendedTypeUrn.empty())
        Append(root, {{Processor::tagDataPointTypeUrn, extras.extendedTypeUrn}});
    // The current value goes out only when the data point saves its value; otherwise the element
    // is present but empty. The same condition is written as tagSaveValue further down, so the two
    // agree.
    Append(root,
           {{Processor::tagReadOperation, Flag(operations & 1)},
            {Processor::tagWriteOperation, Flag(operations & 2)},
            {Processor::tagEventOperation, Flag(operations & 4)},
            {Processor::tagEventAlways, Flag(dataPoint.eventAlways)},
            {Processor::tagCacheTime, std::to_string(extras.cacheTimeout)},
            {Processor::tagPollingInterval, std::to_string(extras.pollingTime)},
            {Processor::tagValue, dataPoint.SaveValue() ? dataPoint.GetValue().ToString() : std::string()},
            {"conf:LastValue", ""},
            {Processor::tagDefaultValue,
             init == AmoDP::defaultvalue ? dataPoint.GetDefaultValue().ToString() : std::string()},
            {Processor::tagDefaultValueInit, boost::algorithm::to_lower_copy(AmoDP::GetNameFromDefaultValueInit(init))},
            {Processor::tagMin, extras.minProperty},
            {Processor::tagMax, extras.maxProperty},
            {Processor::tagUnit, extras.unitProperty},
            {Processor::tagResolution, extras.resolutionProperty},
            {"conf:Format", ""},
            {"conf:MaxLen", "2147483647"},
            {Processor::tagSizeInBit, std::to_string(unsigned(address.dpt.size))},
            {Processor::tagReadGroupAddress, std::to_string(address.read)},
            {Processor::tagWriteGroupAddress, std::to_string(address.write)},
            {"conf:InvalidateGroupAddress1", ""},
            {"conf:InvalidateGroupAddress2", ""},
            {"conf:DisplayGroupAddress", ""},
            {Processor::tagKnxDpt, type},
            {"conf:DataTypeKnxString", type}});
    AppendListeners(root.append_child(Processor::tagListenerGroupAddresses), dataPoint.GetListenerAddresses());
    Append(root, {{Processor::tagSaveValue, Flag(dataPoint.SaveValue())},
                  {Processor::tagPermitReadFromBus, Flag(dataPoint.permitReadFromBus)}});

    // The parent is the channel's object ID, which is why a data point without a channel was
    // turned away above.
    if (!WriteAtObjectPath(creation, file, dataPoint, channel->GetObjectID()))
        return false;
    creation.Keep();
    return true;
}

// Shared by profiles and KNX data points, whose paths follow from the object. It does not call
// Keep: the caller does so after a true result.
bool EboFileCreator::WriteAtObjectPath(Creation& creation, const NewFile& file, const AmoObject& object,
                                       std::uint32_t parentId) const
{
    // Registration comes first, and the path is asked for only if it succeeds. A failed
    // registration leaves the path empty, so both failures end in the one error branch below.
    const fs::path path =
        creation.Register(file.guid, object.GetObjectID(), parentId) ? GetObjectPath(object) : fs::path();
    if (path.empty()) {
        creation.Report().Log(LogLevel::Error, "Failed to get path to file for object " + object.GetName());
        return false;
    }
    // The folder has to exist before the file is written; if it cannot be made, the write is not
    // tried.
    return creation.MakeDirectories(path.parent_path()) && creation.Write(file.document, path, objectIndent);
}

} // namespace Lurn::Ebo
