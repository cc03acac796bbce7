// Channel connectors: each gathers the channels and channel mappings that
// the association files of its folder name.

#include "Lifecycle/EboConfigLib.h"
#include "Loader/ObjectFile.h"

#include "AmoModel.h"
#include "AmoProjectObjects.h"

namespace Lurn {

// Gets the connector collection from the DOM root and runs ProcessChannelConnector for each XML
// file. Unlike the walk over applications, the result of the files is passed on, so a connector
// that fails makes the folder fail. Channels and channel mappings have to be loaded before this
// runs, because the connectors find their members through guidIdMap and the DOM.
bool EboConfigLib::ProcessChannelConnectors(const IXmlFileLoader& folder)
{
    const Reporter report(__func__, errorContainer);
    report.Log(LogLevel::Trace, "Directory '" + folder.Path().string() + "'");
    if (!domAccess) {
        report.Log(LogLevel::Error, "DOM access pointer must not be NULL.");
        return false;
    }
    const auto root = domAccess->GetDomRoot();
    const auto connectors = root ? root->GetChannelConnectors_ptr() : nullptr;
    if (!connectors) {
        report.Log(LogLevel::Error, "DOM root pointer must not be NULL.");
        return false;
    }
    return Walk::GuardFilesystem(report, [&] {
        return ForEachXmlFile(folder, [&](const FileIterator& file) { return ProcessChannelConnector(file, *connectors); });
    });
}

// Creates the connector, records its ids, reads its parameters and then adds the members named by
// the association files in its folder. Errors up to the recording fail the file; a member that
// cannot be found is only logged, and the connector goes on without it.
bool EboConfigLib::ProcessChannelConnector(const FileIterator& file, AmoChannelConnectors& connectors)
{
    const Reporter report(__func__, errorContainer);
    const std::string fileName = Walk::FileName(file);
    // The list of further required elements is empty: a connector needs just its entity id and its
    // logical name.
    const auto opened = Walk::Open(
        *this, file, report,
        Walk::OneTextOpening(Processor::tagChannelConnector, "Channel connector is empty! File: ",
                             "Entity ID and logical name must not be empty. File: ", file, {}));
    if (!opened)
        return false;
    const auto connector = connectors.AddChannelConnector_ptr(opened->logicalName, 0xFFFFFFFF);
    if (!connector) {
        report.Error("Failed to create channel connector. File: " + fileName);
        return false;
    }
    const std::string connectorId = std::to_string(connector->GetObjectID());
    if (!Walk::Record(*this, file, report, opened->entityId, connector->GetObjectID(), connectors.GetObjectID()))
        return false;
    ExtractParameterSetFromXmlDocument(opened->document, connector->GetObjectID(),
                                       std::shared_ptr<HasParameterSet>(connector));

    const auto folder = GetAppropriateDirectoryPath(file.Path());
    const auto dom = domAccess->GetDom();
    // The member's DOM id by the uid of the End that names it; none after the log.
    const auto memberId = [&](const std::array<AssociationEntry, 2>& ends, const char* cat,
                              const std::string& missingText) -> std::optional<std::uint32_t> {
        // The Ends may stand in either order. With a first End of another category and a second of
        // category "channel", a search for "channel" takes the uid of the second.
        const std::string& uid = ends[0].cat == cat ? ends[0].uid : ends[1].uid;
        const auto found = guidIdMap.FindId(uid);
        // The empty uid is refused even if the lookup found something, since GuidFiles::Enter
        // inserts an empty GUID into its map like any other.
        if (uid.empty() || !found) {
            report.Log(LogLevel::Warning, missingText + uid + " not found for channel " + connectorId);
            return std::nullopt;
        }
        return found;
    };
    // Without a "channels" folder this step is skipped. The callback returns true on every path,
    // so that one bad association does not keep the later channels from being added.
    if (auto channels = file.Directory(folder / "channels"))
        Walk::ForEachAssociation(*this, *channels, report, [&](const FileIterator&, const auto& ends) {
            const auto id = memberId(ends, "channel", "Channel association ");
            if (!id)
                return true;
            // Having an id in the map is not enough: the object must also be in the DOM. A null
            // dom is reported in the same way as a missing channel.
            const auto channel = dom ? dom->GetObjectMap().GetObjectFromID_ptr<AmoChannel>(*id) : nullptr;
            if (!channel) {
                report.Log(LogLevel::Error, "Channel " + std::to_string(*id) + " not found.");
                return true;
            }
            report.Log(LogLevel::Trace,
                       "Adding channel " + std::to_string(*id) + " to channel connector " + connectorId);
            connector->AddChannel(*channel);
            return true;
        });
    if (auto mappings = file.Directory(folder / "channelmappings"))
        Walk::ForEachAssociation(*this, *mappings, report, [&](const FileIterator&, const auto& ends) {
            const auto id = memberId(ends, "channelmapping", "Channelmapping association ");
            if (!id)
                return true;
            // The cast gives null for an object that exists but is no channel mapping, so a uid
            // pointing to the wrong kind of object is logged as not found and never added.
            const auto mapping =
                dom ? std::dynamic_pointer_cast<AmoChannelMapping>(dom->GetObjectMap().GetObject_ptr(*id)) : nullptr;
            if (!mapping) {
                report.Log(LogLevel::Error, "Channelmapping " + std::to_string(*id) + " not found.");
                return true;
            }
            report.Log(LogLevel::Trace,
                       "Adding channelmapping " + std::to_string(*id) + " to channel connector " + connectorId);
            connector->AddChannelMapping(*mapping);
            return true;
        });
    return true;
}

} // namespace Lurn
