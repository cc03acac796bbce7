// The rewriters of a channel's data point files: KNX, device and internal
// data points. Each writes back the data point's value; the KNX data point
// file its operations and the KNX members of the data point, the device
// data point file its flags and the KNX integration that the object model's
// address handler holds for it.

#include "Save/CommonHandlers.h"
#include "Save/RewriteKinds.h"

#include <algorithm>

namespace Lurn::Ebo {

namespace {

using EntityIdOfKnxDataPoint = EntityIdOf<AmoKnxDP>;
using EntityIdOfInternalDataPoint = EntityIdOf<AmoDP>;
using EntityIdOfDeviceDataPoint = EntityIdWithKnx<AmoDP>;

// Children of the root read the object slot on top.
template <class T = AmoDP>
const T* DataPointIn(ArgumentStack& stack, std::size_t k = 1)
{
    return dynamic_cast<const T*>(stack.Get<const AmoObject*>(k));
}

// conf:ReadOperation, conf:WriteOperation, conf:EventOperation.
template <std::uint8_t Bit>
struct OperationBit : Reads<1> {
    static void Enter(RewriterBase&, ArgumentStack& stack, XmlWriter::WritableTag& tag)
    {
        if (const AmoDP* dataPoint = DataPointIn(stack))
            tag.text = (dataPoint->GetOperations() & Bit) != 0 ? "true" : "false";
    }
};
using ReadOperationBit = OperationBit<1>;
using WriteOperationBit = OperationBit<2>;
using EventOperationBit = OperationBit<4>;

// conf:Value of a data point that saves its value; unchanged otherwise.
struct SavedValue : Reads<1> {
    static void Enter(RewriterBase&, ArgumentStack& stack, XmlWriter::WritableTag& tag)
    {
        if (const AmoDP* dataPoint = DataPointIn(stack); dataPoint && dataPoint->SaveValue())
            tag.text = dataPoint->GetValue().ToString();
    }
};

// conf:Value of an internal data point: always its current value.
struct CurrentValue : Reads<1> {
    static void Enter(RewriterBase&, ArgumentStack& stack, XmlWriter::WritableTag& tag)
    {
        if (const AmoDP* dataPoint = DataPointIn(stack))
            tag.text = dataPoint->GetValue().ToString();
    }
};

// The KNX members of a KNX data point: size, group addresses and datapoint
// type. A type with main number 0 keeps the element's text, since the
// loader refuses a KNX data point without a type.
struct KnxMember : Reads<1> {
    static void Enter(RewriterBase&, ArgumentStack& stack, XmlWriter::WritableTag& tag)
    {
        const AmoKnxDP* dataPoint = DataPointIn<AmoKnxDP>(stack);
        if (!dataPoint)
            return;
        const KNXADR& address = dataPoint->address;
        if (tag.name == "conf:SizeInBit")
            tag.text = std::to_string(unsigned(address.dpt.size));
        else if (tag.name == "conf:ReadGroupAddress")
            tag.text = std::to_string(address.read);
        else if (tag.name == "conf:WriteGroupAddress")
            tag.text = std::to_string(address.write);
        else if (tag.name == "conf:DataTypeKnx" && address.dpt.main != 0)
            tag.text = DataTypeText(address.dpt);
    }
};

// conf:ListenerGroupAddresses of a KNX data point: pushes the number of
// listener addresses and the addresses in reverse order.
struct KnxListeners {
    using Variables = Vars<unsigned, std::vector<std::uint16_t>>;
    static constexpr std::size_t reads = 3; // the list, the counter, the object slot
    static void Enter(RewriterBase&, ArgumentStack& stack, XmlWriter::WritableTag&)
    {
        const AmoKnxDP* dataPoint = DataPointIn<AmoKnxDP>(stack, 3);
        if (!dataPoint)
            return;
        auto& list = stack.Get<std::vector<std::uint16_t>>(1);
        list.assign(dataPoint->GetListenerAddresses().rbegin(), dataPoint->GetListenerAddresses().rend());
        stack.Get<unsigned>(2) = static_cast<unsigned>(list.size());
    }
};
// conf:GroupAddress inside it.
struct KnxListener : Reads<1> {
    static void Enter(RewriterBase&, ArgumentStack& stack, XmlWriter::WritableTag& tag)
    {
        NextListenerAddress(stack.Get<std::vector<std::uint16_t>>(1), tag);
    }
};

RewriteDescription BuildKnxDatapoints()
{
    RewriteDescription d;
    d.kind = "KnxDatapoints";
#include "Save/DescRows.h"
#include "EboDesc/KnxDatapoints.def"
#include "Save/DescRowsEnd.h"
    return d;
}

RewriteDescription BuildDeviceDataPoints()
{
    RewriteDescription d;
    d.kind = "DeviceDataPoints";
#include "Save/DescRows.h"
#include "EboDesc/DeviceDataPoints.def"
#include "Save/DescRowsEnd.h"
    return d;
}

RewriteDescription BuildInternalDatapoints()
{
    RewriteDescription d;
    d.kind = "InternalDatapoints";
#include "Save/DescRows.h"
#include "EboDesc/InternalDatapoints.def"
#include "Save/DescRowsEnd.h"
    return d;
}

} // namespace

const RewriteDescription& KnxDatapointsDescription()
{
    static const RewriteDescription description = BuildKnxDatapoints();
    return description;
}

const RewriteDescription& DeviceDataPointsDescription()
{
    static const RewriteDescription description = BuildDeviceDataPoints();
    return description;
}

const RewriteDescription& InternalDatapointsDescription()
{
    static const RewriteDescription description = BuildInternalDatapoints();
    return description;
}

} // namespace Lurn::Ebo
