// The rewriters of generic components, sub-components, channel references
// and data points on small files: each case gives the objects, the file as
// read and the file as written (time stamps masked).

#include "Save/EboSave.h"
#include "Save/RewriteKinds.h"

#include "SaveFixture.h"

#include "AmoProjectObjects.h"

#include <functional>
#include <regex>

namespace SaveTest {
namespace {

using namespace Lurn::Ebo;
using TestSupport::ReadFile;
using TestSupport::WriteFile;

// The inherited members are made public because the case lambdas reach them through a reference to
// this class, which protected access from the derived test class would not allow.
class ComponentDataPointRewrite : public SaveFixture {
public:
    // The cases of the table below set up their objects through these.
    using SaveFixture::Dom;
    using SaveFixture::Make;
    using SaveFixture::Register;

    // The file as written, without its declaration and with every time stamp as "T".
    std::string Rewrite(const RewriteDescription& kind, const std::string& body)
    {
        const fs::path file = configRoot / "file.xml";
        WriteFile(file, body);
        EXPECT_TRUE(RewriteFile(kind, file, record));
        const std::string text = ReadFile(file);
        // The pattern runs up to the next "<" and puts that character back, so
        // "<conf:LastModified>old</conf:LastModified>" becomes
        // "<conf:LastModified>T</conf:LastModified>". The time differs from run to run and could
        // not be compared. That an old stamp really goes is checked by the project tree test at
        // the end.
        return std::regex_replace(text.substr(text.find('\n') + 1), std::regex("<conf:LastModified>[^<]*<"),
                                  "<conf:LastModified>T<");
    }

    // Registers the component under the GUID that Id() writes for the same number, which is how a
    // case's file finds it. Cases drop the returned pointer before the rewrite, so the object has
    // to be kept alive elsewhere until then.
    std::shared_ptr<AmoComponent> Component(unsigned guid)
    {
        auto component = Make<AmoComponent>("C");
        Register(*component, Guid(guid));
        return component;
    }

    // The operations are bits: 5 is 1 + 4 and comes out as read true, write false and event true.
    // The save flag decides whether a KNX or device data point's value replaces the one in the
    // file; an internal data point's value is written either way.
    template <class T>
    std::shared_ptr<T> DataPoint(unsigned guid, std::uint8_t operations, bool save, const char* value)
    {
        auto dataPoint = Make<T>("D");
        Register(*dataPoint, Guid(guid));
        dataPoint->SetOperations(operations);
        dataPoint->SaveValue(save);
        dataPoint->SetValue(AMOVALUE(std::string(value)), false, true, "");
        return dataPoint;
    }
};

// One row of the table. The kind is a function that returns the description, called when the case
// runs, and the objects function fills the model before the input is rewritten. Input and output
// are std::string because they are joined from literals and Id().
struct Case {
    const char* name;
    const RewriteDescription& (*kind)();
    std::function<void(ComponentDataPointRewrite&)> objects;
    std::string input;
    std::string output;
};

// Used for the input and the output alike, so a case also checks that the id comes through a
// rewrite unchanged.
std::string Id(unsigned n)
{
    return "<conf:EntityId>" + Guid(n) + "</conf:EntityId>";
}

// All cases share one fixture, and objects of earlier cases stay registered. Each case that needs
// an object therefore uses a GUID number of its own, and 8 and 9 must stay unregistered, as two
// cases rely on not finding them. A new case needs a fresh number.
TEST_F(ComponentDataPointRewrite, Cases)
{
    // The first two cases show the difference between an object without data and no object.
    // Component 1 exists but has no change tracking, so the file's texts there are emptied. Id 9
    // is unknown, so its "x" stays while parameters and sets are removed. The first case also gets
    // a conf:ParameterSets that its input lacks.
    const Case cases[] = {
        {"a component without change tracking empties its four texts; only its own set leaves the list empty",
         &GenericComponentsDescription,
         [](ComponentDataPointRewrite& t) { t.Component(1)->SetParameter("Component", "Mode", "b"); },
         "<conf:GenericComponent><conf:ConfigurationChangeTracking><conf:EboChangeId>x</conf:EboChangeId>"
         "<conf:ConfigurationResult><conf:State>s</conf:State><conf:Timestamp>t</conf:Timestamp>"
         "<conf:SuccessConfigurationId>i</conf:SuccessConfigurationId></conf:ConfigurationResult>"
         "</conf:ConfigurationChangeTracking><conf:LastModified>old</conf:LastModified>" + Id(1) +
             "<conf:Parameters><Mode ParameterSet=\"Component\">a</Mode></conf:Parameters></conf:GenericComponent>",
         "<conf:GenericComponent>\n\t" + Id(1) + "\n\t<conf:LastModified>T</conf:LastModified>\n"
         "\t<conf:Parameters>\n\t\t<Mode ParameterSet=\"Component\">b</Mode>\n\t</conf:Parameters>\n"
         "\t<conf:ParameterSets/>\n"
         "\t<conf:ConfigurationChangeTracking>\n\t\t<conf:EboChangeId/>\n\t\t<conf:ConfigurationResult>\n"
         "\t\t\t<conf:State/>\n\t\t\t<conf:Timestamp/>\n\t\t\t<conf:SuccessConfigurationId/>\n"
         "\t\t</conf:ConfigurationResult>\n\t</conf:ConfigurationChangeTracking>\n</conf:GenericComponent>"},
        {"a component that is not found: texts kept, parameters removed, time stamp renewed",
         &GenericComponentsDescription, [](ComponentDataPointRewrite&) {},
         "<conf:GenericComponent>" + Id(9) + "<conf:LastModified>old</conf:LastModified><conf:Parameters><conf:A>1"
         "</conf:A></conf:Parameters><conf:ParameterSets><conf:ParameterSet Set=\"S\"/></conf:ParameterSets>"
         "<conf:ConfigurationChangeTracking><conf:EboChangeId>x</conf:EboChangeId></conf:ConfigurationChangeTracking>"
         "</conf:GenericComponent>",
         "<conf:GenericComponent>\n\t" + Id(9) + "\n\t<conf:LastModified>T</conf:LastModified>\n"
         "\t<conf:Parameters/>\n\t<conf:ParameterSets/>\n"
         "\t<conf:ConfigurationChangeTracking>\n\t\t<conf:EboChangeId>x</conf:EboChangeId>\n"
         "\t</conf:ConfigurationChangeTracking>\n</conf:GenericComponent>"},
        {"a sub-component never writes change tracking; new sets in name order after a removed one",
         &GenericSubComponentsDescription,
         [](ComponentDataPointRewrite& t) {
             auto component = t.Component(2);
             // The object does have change tracking here, with values that differ from the file's.
             // The output must still hold the file's "x", so a rewriter that wrote these values
             // would fail. The element also moves in front of the EntityId, though it stood last
             // in the input.
             component->changeTracking = std::make_shared<AmoComponent::ConfigurationChangeTracking>(
                 AmoComponent::ConfigurationChangeTracking{"c", "s", "t", "i"});
             // Zone is set before Alpha, but the output has Alpha first: new sets follow their
             // names, not the order of these calls. The file's set "Old" is dropped because the
             // component has no such set.
             component->SetParameter("Zone", "Level", "3");
             component->SetParameter("Alpha", "K", "1");
             // The component's own set is not listed under conf:ParameterSets. The file has no
             // element for Mode either, so conf:Parameters is created but stays empty.
             component->SetParameter("Component", "Mode", "m");
         },
         "<conf:GenericSubComponent>" + Id(2) + "<conf:ParameterSets><conf:ParameterSet Set=\"Old\"><conf:Parameter "
         "Key=\"A\" Value=\"1\"/></conf:ParameterSet></conf:ParameterSets><conf:ConfigurationChangeTracking>"
         "<conf:EboChangeId>x</conf:EboChangeId></conf:ConfigurationChangeTracking></conf:GenericSubComponent>",
         "<conf:GenericSubComponent>\n"
         "\t<conf:ConfigurationChangeTracking>\n\t\t<conf:EboChangeId>x</conf:EboChangeId>\n"
         "\t</conf:ConfigurationChangeTracking>\n\t" + Id(2) + "\n\t<conf:Parameters/>\n\t<conf:ParameterSets>\n"
         "\t\t<conf:ParameterSet Set=\"Alpha\">\n\t\t\t<conf:Parameter Key=\"K\" Value=\"1\"/>\n"
         "\t\t</conf:ParameterSet>\n"
         "\t\t<conf:ParameterSet Set=\"Zone\">\n\t\t\t<conf:Parameter Key=\"Level\" Value=\"3\"/>\n"
         "\t\t</conf:ParameterSet>\n\t</conf:ParameterSets>\n</conf:GenericSubComponent>"},
        {"a channel reference that is disabled and visible", &ChannelRefDescription,
         [](ComponentDataPointRewrite& t) {
             auto reference = t.Make<AmoChannelRef>("R");
             t.Register(*reference, Guid(3));
             // Both flags are the opposite of what the file holds, so a value carried over from
             // the file would show. The dependency condition has no counterpart among these
             // settings and must come out as read.
             reference->SetEnabled(false);
             reference->SetVisible(true);
         },
         "<conf:ChannelRef><conf:DependencyCondition>d</conf:DependencyCondition><conf:Visible>false</conf:Visible>"
         "<conf:Enabled>true</conf:Enabled>" + Id(3) + "</conf:ChannelRef>",
         "<conf:ChannelRef>\n\t" + Id(3) + "\n\t<conf:Enabled>false</conf:Enabled>\n\t<conf:Visible>true</conf:Visible>\n"
         "\t<conf:Parameters/>\n\t<conf:ParameterSets/>\n\t<conf:DependencyCondition>d</conf:DependencyCondition>\n"
         "</conf:ChannelRef>"},
        {"a KNX data point: operations 5, type 1.001, listeners 10 and 20, a saved value, the type text kept",
         &KnxDatapointsDescription,
         [](ComponentDataPointRewrite& t) {
             // The value is marked as saved, so "on" replaces the file's "off". The three empty
             // operation elements are filled from the bits of 5.
             auto dataPoint = t.DataPoint<AmoKnxDP>(4, 5, true, "on");
             // A KNX data point carries its address itself; a device data point's is looked up in
             // the address handler. The read address is written as a plain number: 2561 is 1 *
             // 2048 + 2 * 256 + 1, the same address as the file's 1/2/1. The write address 0 is
             // written too and replaces the 9. In the next case main number 0 leaves the file's
             // type text alone, whereas the device data point further down has it emptied.
             dataPoint->address = {2561, 0, {1, 1, 1}, {10, 20}};
         },
         "<conf:KnxDataPoint>" + Id(4) + "<conf:Value>off</conf:Value><conf:ReadOperation/><conf:WriteOperation/>"
         "<conf:EventOperation/><conf:DataTypeKnx>9.001</conf:DataTypeKnx><conf:DataTypeKnxString>DPT-1</conf:DataTypeKnxString>"
         "<conf:ReadGroupAddress>1/2/1</conf:ReadGroupAddress><conf:WriteGroupAddress>9</conf:WriteGroupAddress>"
         "<conf:ListenerGroupAddresses/></conf:KnxDataPoint>",
         "<conf:KnxDataPoint>\n\t" + Id(4) + "\n\t<conf:ReadOperation>true</conf:ReadOperation>\n"
         "\t<conf:WriteOperation>false</conf:WriteOperation>\n\t<conf:EventOperation>true</conf:EventOperation>\n"
         "\t<conf:Value>on</conf:Value>\n\t<conf:ReadGroupAddress>2561</conf:ReadGroupAddress>\n"
         "\t<conf:WriteGroupAddress>0</conf:WriteGroupAddress>\n\t<conf:DataTypeKnx>1.001</conf:DataTypeKnx>\n"
         "\t<conf:DataTypeKnxString>DPT-1</conf:DataTypeKnxString>\n\t<conf:ListenerGroupAddresses>\n"
         "\t\t<conf:GroupAddress>10</conf:GroupAddress>\n\t\t<conf:GroupAddress>20</conf:GroupAddress>\n"
         "\t</conf:ListenerGroupAddresses>\n</conf:KnxDataPoint>"},
        {"a KNX data point with main number 0 and no saved value keeps both texts; no listener list is created",
         &KnxDatapointsDescription, [](ComponentDataPointRewrite& t) { t.DataPoint<AmoKnxDP>(5, 0, false, "on"); },
         "<conf:KnxDataPoint>" + Id(5) + "<conf:DataTypeKnx>1.001</conf:DataTypeKnx><conf:Value>off</conf:Value>"
         "</conf:KnxDataPoint>",
         "<conf:KnxDataPoint>\n\t" + Id(5) + "\n\t<conf:Value>off</conf:Value>\n"
         "\t<conf:DataTypeKnx>1.001</conf:DataTypeKnx>\n</conf:KnxDataPoint>"},
        {"a KNX data point that is not found loses its listener elements only", &KnxDatapointsDescription,
         [](ComponentDataPointRewrite&) {},
         "<conf:KnxDataPoint>" + Id(8) + "<conf:ReadGroupAddress>7</conf:ReadGroupAddress><conf:ListenerGroupAddresses>"
         "<conf:GroupAddress>3</conf:GroupAddress></conf:ListenerGroupAddresses></conf:KnxDataPoint>",
         "<conf:KnxDataPoint>\n\t" + Id(8) + "\n\t<conf:ReadGroupAddress>7</conf:ReadGroupAddress>\n"
         "\t<conf:ListenerGroupAddresses/>\n</conf:KnxDataPoint>"},
        {"a device data point without KNX integration: flags, kept value, type texts emptied, listener list created",
         &DeviceDataPointsDescription,
         [](ComponentDataPointRewrite& t) {
             // The value is not marked as saved, so the file's 5 stays and 12 is not written. The
             // operations do not show, as the file has no elements for them. No address is entered
             // for this object, which gives conf:KnxIntegration false and empty type texts.
             auto dataPoint = t.DataPoint<AmoDeviceDP>(6, 7, false, "12");
             // Only visibility is set; the expected conf:Enabled true is the data point's default,
             // against false in the file.
             dataPoint->SetVisible(false);
         },
         "<conf:DeviceDataPoint><conf:DataTypeKnxString>x</conf:DataTypeKnxString><conf:DataTypeKnx>1.001"
         "</conf:DataTypeKnx><conf:KnxIntegration>true</conf:KnxIntegration><conf:Value>5</conf:Value>" + Id(6) +
             "<conf:Visible>true</conf:Visible><conf:Enabled>false</conf:Enabled><conf:SizeInBit>1</conf:SizeInBit>"
             "</conf:DeviceDataPoint>",
         "<conf:DeviceDataPoint>\n\t" + Id(6) + "\n\t<conf:Enabled>true</conf:Enabled>\n\t<conf:Visible>false</conf:Visible>\n"
         "\t<conf:Value>5</conf:Value>\n\t<conf:SizeInBit>0</conf:SizeInBit>\n\t<conf:KnxIntegration>false</conf:KnxIntegration>\n"
         "\t<conf:DataTypeKnx/>\n\t<conf:DataTypeKnxString/>\n\t<conf:ListenerGroupAddresses/>\n</conf:DeviceDataPoint>"},
        {"a device data point with read group address 10 and three listeners, one element there already",
         &DeviceDataPointsDescription,
         [](ComponentDataPointRewrite& t) {
             auto dataPoint = t.DataPoint<AmoDeviceDP>(7, 0, true, "12");
             // The entry is keyed by object id, so the data point has to exist first. The file's
             // one listener, 9, gives way to 21, and elements for 22 and 23 are created. The file
             // has no write address or conf:DataTypeKnx element, and neither is added.
             t.Dom().GetDataPointKnxAddressHandler().SetDataPointKnxAddressMap(
                 {{dataPoint->GetObjectID(), KNXADR{10, 0, {8, 5, 1}, {21, 22, 23}}}});
         },
         "<conf:DeviceDataPoint>" + Id(7) + "<conf:Value>5</conf:Value><conf:ReadGroupAddress/><conf:DataTypeKnxString>"
         "DPST-5-1</conf:DataTypeKnxString><conf:ListenerGroupAddresses><conf:GroupAddress>9</conf:GroupAddress>"
         "</conf:ListenerGroupAddresses></conf:DeviceDataPoint>",
         "<conf:DeviceDataPoint>\n\t" + Id(7) + "\n\t<conf:Value>12</conf:Value>\n"
         "\t<conf:ReadGroupAddress>10</conf:ReadGroupAddress>\n\t<conf:DataTypeKnxString>DPST-5-1</conf:DataTypeKnxString>\n"
         "\t<conf:ListenerGroupAddresses>\n\t\t<conf:GroupAddress>21</conf:GroupAddress>\n"
         "\t\t<conf:GroupAddress>22</conf:GroupAddress>\n\t\t<conf:GroupAddress>23</conf:GroupAddress>\n"
         "\t</conf:ListenerGroupAddresses>\n</conf:DeviceDataPoint>"},
        {"an internal data point's value is rewritten whether or not it is saved", &InternalDatapointsDescription,
         [](ComponentDataPointRewrite& t) { t.DataPoint<AmoVarDP>(10, 7, false, "21.5"); },
         "<conf:InternalDataPoint><conf:Value>1</conf:Value><conf:SaveValue>false</conf:SaveValue>" + Id(10) +
             "<conf:ReadOperation>false</conf:ReadOperation></conf:InternalDataPoint>",
         "<conf:InternalDataPoint>\n\t" + Id(10) + "\n\t<conf:ReadOperation>false</conf:ReadOperation>\n"
         "\t<conf:Value>21.5</conf:Value>\n\t<conf:SaveValue>false</conf:SaveValue>\n</conf:InternalDataPoint>"},
    };
    for (const Case& c : cases) {
        // Puts the case's name into each failure message, as all cases fail on the same line
        // below.
        SCOPED_TRACE(c.name);
        // This has to run before the rewrite, which looks the object up by the id in the file.
        c.objects(*this);
        // EXPECT lets the remaining cases run after a mismatch.
        EXPECT_EQ(Rewrite(c.kind(), c.input), c.output);
    }
}

// A sub-component and a device data point are reached through the project
// tree along the paths of their objects.
TEST_F(ComponentDataPointRewrite, ReachedThroughTheProjectTree)
{
    EboSave saver(record);
    // Each object on the way has a folder named "$" and its GUID, with a folder for the kind of
    // its children below it. The object itself is the file of that name with ".xml".
    const fs::path components = ProjectFolder() / "projectparts" / ("$" + Guid(20)) / "devices" / ("$" + Guid(21)) /
                                "subdevices" / ("$" + Guid(22)) / "genericcomponents";
    const fs::path subComponent =
        components / ("$" + Guid(23)) / "genericsubcomponents" / ("$" + Guid(24) + ".xml");
    const fs::path dataPoint = components / ("$" + Guid(23)) / "channels" / ("$" + Guid(25)) / "devicedatapoints" /
                               ("$" + Guid(26) + ".xml");
    // Neither file has an EntityId and no objects are registered, so nothing but the path can tell
    // which kind of file this is.
    WriteFile(subComponent, "<conf:GenericSubComponent><conf:LastModified>old</conf:LastModified></conf:GenericSubComponent>");
    WriteFile(dataPoint, "<conf:DeviceDataPoint><conf:LastModified>old</conf:LastModified></conf:DeviceDataPoint>");
    // SaveFile gets no description, unlike RewriteFile in the cases above; it has to find the
    // right one from the path.
    EXPECT_TRUE(saver.SaveFile(subComponent));
    EXPECT_TRUE(saver.SaveFile(dataPoint));
    EXPECT_EQ(ReadFile(subComponent).find("old"), std::string::npos);
    // The input had no such element. That it is created shows that the rows for sub-components
    // were applied, and the listener list below shows the same for device data points.
    EXPECT_NE(ReadFile(subComponent).find("<conf:ParameterSets/>"), std::string::npos);
    EXPECT_NE(ReadFile(dataPoint).find("<conf:ListenerGroupAddresses/>"), std::string::npos);
}

} // namespace
} // namespace SaveTest
