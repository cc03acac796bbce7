// Data point views of a channel view or channel mapping: the data point by
// URN, its index and, for object references, its operations from the
// channel definitions.

#include "Lifecycle/EboConfigLib.h"
#include "Loader/ObjectFile.h"

#include "AmoModel.h"
#include "AmoProjectObjects.h"
#include "IChannelDef.h"

namespace Lurn {

// Builds the data point views of one channel view or mapping from its folder.
// ProcessDataPointViews passes each file to ProcessDataPointView, which resolves the data point,
// asks the channel library for its index and only then adds the view to the owner. If the data
// point is an object reference, it also receives its operations and, where still unknown, its GUID
// in guidIdMap. The view is recorded last, because it has an object id only once it has been
// added.
bool EboConfigLib::ProcessDataPointViews(const IXmlFileLoader& folder, IChannelDef* library,
                                         IAmoChannelViewBase& owner, const std::string& channelUrn)
{
    const Reporter report(__func__, errorContainer);
    return Walk::ReadFiles(report, folder, [&](const FileIterator& file) {
        return ProcessDataPointView(file, library, owner, channelUrn);
    });
}

bool EboConfigLib::ProcessDataPointView(const FileIterator& file, IChannelDef* library, IAmoChannelViewBase& owner,
                                        const std::string& channelUrn)
{
    const Reporter report(__func__, errorContainer);
    const std::string fileName = Walk::FileName(file);
    const auto opened = Walk::Open(
        *this, file, report,
        Walk::OneTextOpening(Processor::tagDataPointView, "Data point view is empty! File: ",
                             "Entity ID, entity name, logical name and type must not be empty. File: ", file,
                             {Processor::tagEntityName, Processor::tagDataPointTypeUrn}));
    if (!opened)
        return false;
    const auto node = opened->root;
    const std::string& logicalName = opened->logicalName;
    const std::string entityName = node.child_value(Processor::tagEntityName);
    const std::string dataPointTypeUrn = node.child_value(Processor::tagDataPointTypeUrn);
    std::string urn = node.child_value(Processor::tagDataPointUrn);
    // Without a URN of its own, the data point's URN is derived from the channel's, whose prefix
    // is 12 characters long. The channel "urn:vak:chn:foo:1" and the logical name "switch" give
    // "urn:vak:dp:foo:1:switch". With any other prefix the URN stays empty.
    if (urn.empty() && channelUrn.rfind("urn:vak:chn:", 0) == 0)
        urn = "urn:vak:dp:" + channelUrn.substr(12) + ":" + logicalName;

    std::shared_ptr<AmoObject> dataPoint;
    // Stays 0 when there is no URN; the view is then created without a data point behind it.
    std::uint32_t dataPointId = 0;
    if (!urn.empty()) {
        dataPoint = platform->GetObjectByUrn_ptr(urn);
        // An object without a valid id is treated like a missing one, so a URN that is given must
        // resolve.
        if (!dataPoint || dataPoint->GetObjectID() == 0xFFFFFFFF) {
            report.Report(LogLevel::Error, "Failed to get ID from URN '" + urn + "'. File: " + fileName,
                          SyslogSeverity::Warning);
            return false;
        }
        dataPointId = dataPoint->GetObjectID();
    }

    const std::string& typeUrn = owner.GetChannelTypeUrn();
    // The index comes from the owner's channel type and the logical name, not from the data point.
    // A negative value means that the library has no such data point for the type.
    const int index = library->GetDataPointIndex(typeUrn.c_str(), logicalName.c_str());
    if (index < 0) {
        report.Error("Failed to get data point index from name '" + logicalName + "'. File: " + fileName);
        return false;
    }

    // Null for an ordinary data point and for a missing one, so both skip this block.
    if (const auto reference = std::dynamic_pointer_cast<AmoObjectRef>(dataPoint)) {
        const std::uint8_t operations = library->GetOperations(typeUrn, static_cast<std::uint16_t>(index));
        // Valid operations fit into three bits, 0 to 7; a larger value means that the library has
        // none to give.
        if (operations > 7) {
            report.Error("Failed to get data point operations from name '" + logicalName + "'. File: " + fileName);
            return false;
        }
        reference->SetOperations(operations);
        const auto folder = GetAppropriateDirectoryPath(file.Path());
        // A GUID already known for this reference is kept, and the folder is then not searched.
        if (!guidIdMap.FindGuid(reference->GetObjectID())) {
            if (auto below = file.Directory(folder, IXmlFileLoader::Recursive)) {
                bool found = false;
                for (auto it = below->begin(), last = below->end(); *it != *last; ++*it) {
                    if (!it->IsRegularFileWithExtension(".assoc"))
                        continue;
                    std::array<AssociationEntry, 2> ends;
                    if (ProcessAssociation(*it, ends)) {
                        // The end that isn't the view names the data point, whichever order the
                        // file lists them in. If the first end is the "datapointview", the second
                        // end's uid is taken, otherwise the first's.
                        const std::string& guid = ends[0].cat == "datapointview" ? ends[1].uid : ends[0].uid;
                        // An End without a uid names nothing.
                        if (!guid.empty()) {
                            static_cast<void>(guidIdMap.Insert(guid, reference->GetObjectID()));
                            found = true;
                        }
                    }
                    // Only the first .assoc file counts, even if it gave no GUID; other files were
                    // passed over by the continue above.
                    break;
                }
                // A missing GUID is only warned about, and the view is still created.
                if (!found)
                    report.Log(LogLevel::Warning, "EntityID of referenced data point not found: " + urn + " (OID " +
                                                      std::to_string(reference->GetObjectID()) + ").");
            }
        }
    }

    const auto view = owner.DPViews().AddDPView_ptr(logicalName, dataPointId, index, dataPointTypeUrn, -1, entityName,
                                                    0xFFFFFFFF);
    if (!view) {
        report.Error("Failed to create data point view. File: " + fileName);
        return false;
    }
    if (!Walk::Record(*this, file, report, opened->entityId, view->GetObjectID(), owner.GetObjectID()))
        return false;
    return true;
}

} // namespace Lurn
