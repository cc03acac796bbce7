// Object references of the folder "objectrefs": each stands for an object
// that the project names by URN; one with KNX integration enters its
// datapoint type and group addresses into the KNX address map.

#include "Loader/ObjectFile.h"

#include "DataPoints/DataPointProcessor.h"
#include "NumberScan.h"

#include "AmoModel.h"
#include "AmoProjectObjects.h"

#include <boost/algorithm/string/predicate.hpp>

namespace Lurn {

bool EboConfigLib::ProcessObjectRefs(const IXmlFileLoader& folder)
{
    const auto dom = domAccess ? domAccess->GetDom() : nullptr;
    const auto references = dom ? dom->GetRoot_ptr()->GetObjectRefs_ptr() : nullptr;
    if (!references)
        return false;
    // Guarded like the other walks, so that a filesystem error fails the
    // load and its clean-up runs.
    const Reporter report(__func__, errorContainer);
    return Walk::GuardFilesystem(report, [&] {
        return ForEachXmlFile(folder, [&](const FileIterator& file) { return ProcessObjectRef(file, *references); });
    });
}

bool EboConfigLib::ProcessObjectRef(const FileIterator& file, const AmoObjectRefs& refs)
{
    const Reporter report(__func__, errorContainer);
    const std::string path = file.Path().string();
    report.Log(LogLevel::Trace, [&] { return "XML file found: \"" + path + "\""; });
    auto document = file.Load();
    if (!document) {
        AddLoadFromXmlError(Walk::FileName(file));
        return false;
    }
    const auto opened = Walk::OpenDocument(std::move(*document), report,
                                           {.root = Processor::tagObjectRef,
                                            .noRoot = path + ": XML root ObjectRef not found!",
                                            .noEntityId = path + ": EntityId is empty!",
                                            .noLogicalName = path + ": LogicalName is empty!",
                                            .logicalName = Walk::Read::Plain});
    if (!opened)
        return false;
    const auto root = opened->root;
    const std::string& logicalName = opened->logicalName;
    const auto reference = platform ? platform->GetObjectByUrn_ptr(logicalName) : nullptr;
    if (!reference || !reference->IsTypeOf(AmoType::ObjectRef)) {
        report.Error(path + ": Failed to create object reference!");
        return false;
    }
    if (!Walk::Record(*this, file, report, opened->entityId, reference->GetObjectID(), refs.GetObjectID()))
        return false;

    if (!boost::algorithm::iequals(std::string_view(root.child_value(Processor::tagKnxIntegration)), "true"))
        return true;
    const std::string dpt = root.child_value(Processor::tagKnxDpt);
    if (dpt.empty()) {
        report.Log(LogLevel::Info, "KNX integration enabled for object ref " + logicalName + " but no DPT set");
        return true;
    }
    KNXADR address;
    if (!DataPointProcessor::ParseDpt(dpt, address.dpt)) {
        report.Error("Invalid KNX DPT '" + dpt + "' configured for object ref " + logicalName);
        return false;
    }
    // A size of decimal digits replaces the type's size (its low 8 bits);
    // one too long for a number leaves the type's size.
    if (const std::string size = root.child_value(Processor::tagSizeInBit); !size.empty() && size[0] >= '0' &&
                                                                             size[0] <= '9')
        if (const auto bits = ScanNumber<int>(size))
            address.dpt.size = static_cast<std::uint8_t>(*bits);
    address.read = AmoKnxDP::AddressFromString(root.child_value(Processor::tagReadGroupAddress));
    address.write = AmoKnxDP::AddressFromString(root.child_value(Processor::tagWriteGroupAddress));
    if (const auto listeners = root.child(Processor::tagListenerGroupAddresses))
        for (const auto listener : listeners.children(Processor::tagGroupAddress))
            address.listeners.push_back(AmoKnxDP::AddressFromString(listener.child_value()));
    if (address.read == 0 && address.write == 0 && address.listeners.empty()) {
        report.Log(LogLevel::Info, "KNX integration enabled for object ref " + logicalName +
                                       " but no read, write or listen address set.");
        return true;
    }
    const auto addressText = [](std::uint16_t a) {
        return a == 0 ? std::string("<none>") : AmoKnxDP::StringFromAddress(a, false);
    };
    report.Log(LogLevel::Info, "Using KNX integration for object ref " + logicalName + " with DPT " +
                                   std::to_string(address.dpt.main) + "." + std::to_string(address.dpt.sub) +
                                   ", write address " + addressText(address.write) + " and read address " +
                                   addressText(address.read));
    knxAddressMap.emplace(reference->GetObjectID(), std::move(address));
    return true;
}

} // namespace Lurn
