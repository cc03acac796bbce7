// Typed elements: the tree of locations, trades, profiles and zones, with
// the channel views attached to them, the users' profiles and the queued
// associations of locations.

#include "Lifecycle/EboConfigLib.h"
#include "Loader/ObjectFile.h"

#include "NumberScan.h"
#include "Loader/ProjectHref.h"

#include "AmoModel.h"
#include "AmoProjectObjects.h"

#include <boost/algorithm/string/predicate.hpp>

namespace Lurn {

namespace {

bool IsUserProfile(const AmoTypedElement& element)
{
    return boost::algorithm::iequals(element.type, "profile") && boost::algorithm::iequals(element.subtype, "user");
}

} // namespace

bool EboConfigLib::ProcessTypedElements(const IXmlFileLoader& folder, AmoTypedElement& parent)
{
    const Reporter report(__func__, errorContainer);
    return Walk::ReadFiles(report, folder, [&](const FileIterator& file) { return ProcessTypedElement(file, parent); });
}

bool EboConfigLib::ProcessTypedElement(const FileIterator& file, AmoTypedElement& parent)
{
    const Reporter report(__func__, errorContainer);
    const std::string fileName = Walk::FileName(file);
    const auto opened = Walk::Open(
        *this, file, report,
        Walk::OneTextOpening(
            Processor::tagTypedElement, "Typed element is empty! File: ",
            "Entity ID, entity name, logical name, type and sub-type must not be empty. File: ", file,
            {Processor::tagEntityName, Processor::tagType, Processor::tagSubtype}));
    if (!opened)
        return false;
    const auto node = opened->root;
    const std::string& entityId = opened->entityId;
    const std::string& logicalName = opened->logicalName;
    const std::string entityName = node.child_value(Processor::tagEntityName);
    const std::string type = node.child_value(Processor::tagType);
    const std::string subtype = node.child_value(Processor::tagSubtype);
    if (type == "Zone")
        return true;

    const int icon = ScanNumber<int>(node.child_value(Processor::tagIconId)).value_or(-1);
    const auto element = parent.AddTypedElement_ptr(logicalName, type, subtype, icon, entityName,
                                                    node.child_value(Processor::tagSmartIndex), 0xFFFFFFFF);
    if (!element) {
        report.Error("Failed to create typed element. File: " + fileName);
        return false;
    }
    if (!Walk::Record(*this, file, report, entityId, element->GetObjectID(), parent.GetObjectID()))
        return false;
    ExtractParameterSetFromXmlDocument(opened->document, element->GetObjectID(),
                                       std::shared_ptr<HasParameterSet>(element));
    if (boost::algorithm::iequals(std::string_view(node.child_value(Processor::tagVisible)), "false"))
        element->SetVisible(false);

    const bool userProfile = IsUserProfile(*element);
    if (userProfile) {
        const auto root = domAccess->GetDomRoot();
        const auto users = root ? root->GetUsers_ptr() : nullptr;
        const auto user = users ? users->GetObjectByName_ptr<AmoUser>(logicalName) : nullptr;
        if (!user) {
            report.Error("Failed to find user. Username: " + logicalName);
            return false;
        }
        user->SetProfileID(element->GetObjectID());
    }

    return Walk::GuardFilesystem(report, [&] {
        const auto folder = GetAppropriateDirectoryPath(file.Path());
        // The element's own folder is opened once, and its optional
        // subfolders (up to eight) are looked up in its names (a link in
        // its place is not followed).
        const auto own = file.Directory(folder);
        if (own)
            own->ExpectLookups();
        const auto subfolder = [&](const char* name) { return own ? own->Directory(folder / name) : nullptr; };
        if (auto children = subfolder("typedelements"); children && !ProcessTypedElements(*children, *element))
            return false;
        for (const char* name : {"channelviews", "tradechannelviews", "locationchannelviews"})
            if (auto views = subfolder(name); views && !ProcessTypedElementChannelViews(*views, *element))
                return false;
        if (auto views = subfolder("profilechannelviews")) {
            if (!ProcessTypedElementChannelViews(*views, *element))
                return false;
        } else if (userProfile) {
            AddTypedElement(element);
        }
        if (type == "Location" && own)
            ProcessLocationAssociations(*own, *element, entityId);
        return true;
    });
}

bool EboConfigLib::ProcessTypedElementChannelViews(const IXmlFileLoader& folder, AmoTypedElement& typedElement)
{
    const auto root = domAccess->GetDomRoot();
    const auto views = root ? root->GetChannelViews_ptr() : nullptr;
    const Reporter report(__func__, errorContainer);
    return Walk::GuardFilesystem(report, [&] {
        return Walk::ForEachAssociation(
            *this, folder, report, [&](const FileIterator& file, const auto& ends) {
                const AssociationEntry* end =
                    ends[0].cat == "channelview" ? &ends[0] : ends[1].cat == "channelview" ? &ends[1] : nullptr;
                if (!end || !views)
                    return true;
                const auto viewPath = ProjectPathFromHref(download->GetActiveDirectory(), end->href);
                if (!viewPath)
                    return true;
                const auto logicalName = LinkedChannelViewName(*viewPath, file, report);
                if (!logicalName)
                    return true;
                const auto view = std::dynamic_pointer_cast<AmoChannelView>(
                    Walk::FindByName(*views, typedElementWalk.channelViewsByName, *logicalName, AmoType::ChannelView));
                if (!view)
                    return true;
                const std::string sortIndex =
                    end->sortindex.empty() ? views->GetSortIndexByID(view->GetObjectID()) : end->sortindex;
                typedElement.AddSorted(view.get(), sortIndex);
                return true;
            });
    });
}

std::optional<std::string> EboConfigLib::LinkedChannelViewName(const boost::filesystem::path& viewFile,
                                                               const FileIterator& link, const Reporter& report)
{
    // A file that the channel-view reader opened is a regular file whose
    // ids and names it required.
    if (const auto known = typedElementWalk.channelViewNamesByFile.Find(viewFile.native()))
        return std::string(*known);
    if (!IsRegularProjectFile(viewFile))
        return std::nullopt;
    pugi::xml_document document;
    if (!document.load_file(viewFile.c_str()))
        return std::nullopt;
    const auto node = document.child(Processor::tagChannelView);
    std::string logicalName = node.child_value(Processor::tagLogicalName);
    if (std::string_view(node.child_value(Processor::tagEntityId)).empty() ||
        std::string_view(node.child_value(Processor::tagEntityName)).empty() || logicalName.empty()) {
        report.Report(LogLevel::Error,
                      "Entity ID, entity name and logical name must not be empty. File: " + Walk::FileName(link),
                      SyslogSeverity::Warning);
    }
    return logicalName;
}

void EboConfigLib::ProcessLocationAssociations(const IXmlFileLoader& locationFolder, AmoTypedElement& location,
                                               const std::string& locationEntityId)
{
    const Reporter report(__func__, errorContainer);
    std::vector<std::string> uids;
    for (const char* name : {"components", "devices", "genericcomponents"}) {
        auto folder = locationFolder.Directory(locationFolder.Path() / name);
        if (!folder)
            continue;
        Walk::ForEachAssociation(*this, *folder, report, [&](const FileIterator&, const auto& ends) {
            const std::string& uid = ends[0].uid == locationEntityId ? ends[1].uid : ends[0].uid;
            // An End without a uid names nothing.
            if (!uid.empty())
                uids.push_back(uid);
            return true;
        });
    }
    if (!uids.empty())
        typedElementWalk.locationAssociations.emplace_back(location.GetObjectID(), std::move(uids));
}

bool EboConfigLib::BindLocationAssociations()
{
    if (typedElementWalk.locationAssociations.empty())
        return true;
    const auto dom = domAccess ? domAccess->GetDom() : nullptr;
    if (!dom)
        return false;
    auto& objects = dom->GetObjectMap();
    for (const auto& [locationId, uids] : typedElementWalk.locationAssociations) {
        const auto location = objects.GetObjectFromID_ptr<AmoTypedElement>(locationId);
        if (!location)
            return false;
        for (const auto& uid : uids) {
            const auto found = guidIdMap.FindId(uid);
            if (!found)
                continue;
            if (const auto object = objects.GetObject_ptr(*found))
                location->AddSorted(object.get(), location->GetNextSortIndex());
        }
    }
    return true;
}

} // namespace Lurn
