#include "DataPoints/DataPointProcessor.h"

#include "Log.h"
#include "NumberScan.h"

#include <fmt/format.h>
#include <array>
#include <bit>
#include <optional>

namespace Lurn {

namespace {

using ConfigServiceClient::SrvcDataPoint;

// What a row of the element table makes of one child.
enum class Verdict {
    Accepted,
    Invalid,  // reported, and the read ends with false
    Reported, // reported, and the read goes on
};

// The state of one read: the record and the two value texts that are
// converted after the walk. The first conf:DefaultValue and the first
// conf:DefaultValueInit count, however many there are.
struct ReadState {
    SrvcDataPoint& record;
    std::string valueText;
    std::string defaultText;
    bool defaultSeen = false;
    std::optional<std::string_view> initText;
};

// Exactly "true" or "false".
Verdict ReadFlag(std::string_view text, bool& flag)
{
    if (text == "true")
        flag = true;
    else if (text == "false")
        flag = false;
    else
        return Verdict::Invalid;
    return Verdict::Accepted;
}

Verdict ReadOperation(std::string_view text, std::uint8_t& operations, std::uint8_t bit)
{
    bool set = false;
    if (ReadFlag(text, set) == Verdict::Invalid)
        return Verdict::Invalid;
    operations = static_cast<std::uint8_t>(set ? operations | bit : operations & ~bit);
    return Verdict::Accepted;
}

// An optional flag: an empty text changes nothing, anything but "true" or
// "false" is reported without ending the read.
Verdict ReadOptionalFlag(std::string_view text, bool& flag)
{
    if (text.empty())
        return Verdict::Accepted;
    return ReadFlag(text, flag) == Verdict::Invalid ? Verdict::Reported : Verdict::Accepted;
}

Verdict ReadRequiredText(std::string_view text, std::string& field)
{
    if (text.empty())
        return Verdict::Invalid;
    field = text;
    return Verdict::Accepted;
}

// A number by the common scanning rule; a text without one changes nothing.
template <class T>
Verdict ReadNumber(std::string_view text, T& field)
{
    if (auto number = ScanNumber<T>(text))
        field = *number;
    return Verdict::Accepted;
}

std::string_view AfterLastDot(std::string_view text)
{
    return text.substr(text.rfind('.') + 1);
}

Verdict ReadValueTypeUrn(std::string_view text, SrvcDataPoint& record)
{
    if (text.empty())
        return Verdict::Invalid;
    record.valueTypeUrn = text;
    if (text.find('.') != std::string_view::npos)
        record.valueType = AMOVALUE::GetValueTypeFromName(AfterLastDot(text));
    return record.valueType == AmoValueType_Unset ? Verdict::Invalid : Verdict::Accepted;
}

Verdict ReadValueSubTypeUrn(std::string_view text, SrvcDataPoint& record)
{
    if (text.empty())
        return Verdict::Invalid;
    record.valueSubTypeUrn = text;
    if (text.find('.') != std::string_view::npos)
        record.valueSubType = AmoDP::GetValueSubTypeFromName(AfterLastDot(text));
    return Verdict::Accepted;
}

Verdict ReadDefaultValueInit(std::string_view text, SrvcDataPoint& record)
{
    if (text == "none")
        record.defaultValueInit = AmoDP::none;
    else if (text == "defaultvalue")
        record.defaultValueInit = AmoDP::defaultvalue;
    else if (text == "readonstart")
        record.defaultValueInit = AmoDP::readonstart;
    else if (text == "always")
        record.defaultValueInit = AmoDP::always;
    else
        return Verdict::Invalid;
    return Verdict::Accepted;
}

struct Row {
    const char* name;
    // The text that a verdict other than Accepted reports, and the verdict.
    Verdict (*apply)(ReadState& state, std::string_view text, std::string_view& reported);
};

#define ROW(tag, body)                                                                                  \
    Row                                                                                                 \
    {                                                                                                   \
        Processor::tag, [](ReadState& s, std::string_view text, std::string_view& reported) -> Verdict { \
            auto& r = s.record;                                                                         \
            (void)r;                                                                                    \
            (void)reported;                                                                             \
            body                                                                                        \
        }                                                                                               \
    }

// The children of a data point element, looked up by name through FindRow.
// conf:ListenerGroupAddresses is matched by prefix instead.
const Row ROWS[] = {
    ROW(tagLogicalName, return ReadRequiredText(text, r.logicalName);),
    ROW(tagVisible, return ReadFlag(text, r.visible);),
    ROW(tagEntityId, return ReadRequiredText(text, r.entityId);),
    ROW(tagEntityName, return ReadRequiredText(text, r.entityName);),
    ROW(tagReadGroupAddress, r.readGroupAddress.address = text; return Verdict::Accepted;),
    ROW(tagWriteGroupAddress, r.writeGroupAddress.address = text; return Verdict::Accepted;),
    ROW(tagReadOperation, return ReadOperation(text, r.operations, 1);),
    ROW(tagWriteOperation, return ReadOperation(text, r.operations, 2);),
    ROW(tagEventOperation, return ReadOperation(text, r.operations, 4);),
    ROW(tagEventAlways, return ReadFlag(text, r.eventAlways);),
    ROW(tagValueTypeUrn, return ReadValueTypeUrn(text, r);),
    ROW(tagValueSubTypeUrn, return ReadValueSubTypeUrn(text, r);),
    ROW(tagSize, return ReadNumber(text, r.size);),
    ROW(tagSizeInBit, return ReadNumber(text, r.sizeInBit);),
    ROW(tagUnit, r.unit = text; return Verdict::Accepted;),
    ROW(tagMin, r.min = text; return Verdict::Accepted;),
    ROW(tagMax, r.max = text; return Verdict::Accepted;),
    ROW(tagPollingInterval, return ReadNumber(text, r.pollingInterval);),
    ROW(tagDefaultValue, if (!s.defaultSeen) s.defaultText = text; s.defaultSeen = true; return Verdict::Accepted;),
    ROW(tagDefaultValueInit, if (!s.initText) s.initText = text; reported = *s.initText;
        return ReadDefaultValueInit(reported, r);),
    ROW(tagValue, s.valueText = text; return Verdict::Accepted;),
    ROW(tagCacheTime, return ReadNumber(text, r.cacheTimeout);),
    ROW(tagEnabled, return ReadOptionalFlag(text, r.enabled);),
    ROW(tagPermitReadFromBus, return ReadOptionalFlag(text, r.permitReadFromBus);),
    ROW(tagSaveValue, return ReadOptionalFlag(text, r.saveValue);),
    ROW(tagKnxIntegration, r.knxIntegration = text == "true"; return Verdict::Accepted;),
    ROW(tagResolution, r.resolution = text; return Verdict::Accepted;),
    ROW(tagDataPointTypeUrn, return ReadRequiredText(text, r.dataPointTypeUrn);),
    ROW(tagKnxDpt, if (!text.empty()) r.knxDptText = text; return Verdict::Accepted;),
    ROW(tagRange, r.range = text; return Verdict::Accepted;),
};

#undef ROW

// A hash of an element name from its length and three of its bytes: the
// names of the table all start with "conf:", which makes a hash of every
// byte cost more than the table's search. The table compares whole names.
struct NameHash {
    std::size_t operator()(std::string_view name) const
    {
        const std::size_t size = name.size();
        if (size == 0)
            return 0;
        return size * 0x9E3779B1u ^ static_cast<unsigned char>(name[size - 1]) << 16 ^
               static_cast<unsigned char>(name[size / 2]) << 8 ^ static_cast<unsigned char>(name[size > 5 ? 5 : 0]);
    }
};

// The rows by name in an open addressing table of twice the rows' number
// or more, a power of two: a lookup takes a mask and a compare or two, no
// division and no node.
class RowTable {
public:
    RowTable()
    {
        for (const Row& row : ROWS) {
            std::size_t slot = Home(row.name);
            while (slots[slot].row && slots[slot].name != row.name)
                slot = Next(slot);
            if (!slots[slot].row) // the first row of a name wins
                slots[slot] = {row.name, &row};
        }
    }

    const Row* Find(std::string_view name) const
    {
        for (std::size_t slot = Home(name);; slot = Next(slot)) {
            const Slot& at = slots[slot];
            if (!at.row || at.name == name)
                return at.row;
        }
    }

private:
    static constexpr std::size_t size = std::bit_ceil(2 * std::size(ROWS));
    static std::size_t Home(std::string_view name) { return NameHash()(name) & (size - 1); }
    static std::size_t Next(std::size_t slot) { return (slot + 1) & (size - 1); }

    struct Slot {
        std::string_view name;
        const Row* row = nullptr;
    };
    std::array<Slot, size> slots{};
};

// The row of a child's name; the first row of a name wins.
const Row* FindRow(std::string_view name)
{
    static const RowTable rows;
    return rows.Find(name);
}

// Makes the text valid UTF-8 and converts it into the value's type; false
// when it does not convert, the text kept for the message.
bool AssignText(std::string& text, AMOVALUE& value)
{
    AMOVALUE::EnsureUTF8(text);
    return value.Assign(AMOVALUE(text));
}

} // namespace

bool DataPointProcessor::ParseDpt(const std::string& text, KNXDPT& type)
{
    const auto parsed = KNXDPT::parse(text);
    if (!parsed)
        return false;
    type = *parsed;
    return parsed->main != 0;
}

bool DataPointProcessor::ReadDataPoint(const pugi::xml_node& element, ConfigServiceClient::SrvcDataPoint& record)
{
    const Reporter report(__func__);
    if (!element)
        return true;
    record.operations = 0;
    record.valueSubType = 0;
    record.valueType = AmoValueType_Unset;
    ReadState state{record, {}, {}, false, std::nullopt};
    static const std::string_view listenerTag = tagListenerGroupAddresses;

    for (const pugi::xml_node& child : element.children()) {
        const std::string_view name = child.name();
        // No name of the table begins like this one, so the prefix match
        // may come first.
        if (name.starts_with(listenerTag)) {
            ReadListenerGroupAddresses(child, record);
            continue;
        }
        const Row* row = FindRow(name);
        if (!row)
            continue;
        const std::string_view text = child.child_value();
        std::string_view reported = text;
        const Verdict verdict = row->apply(state, text, reported);
        if (verdict != Verdict::Accepted)
            AddInvalidValueErrorMessage(row->name, reported);
        if (verdict == Verdict::Invalid)
            return false;
    }

    if (record.valueType == AmoValueType_Unset) {
        report.Log(LogLevel::Error, "Error amo value type is emtpy");
        return false;
    }
    record.value.SetValueType(record.valueType);
    record.defaultValue.SetValueType(record.valueType);
    if (!state.valueText.empty() && !AssignText(state.valueText, record.value)) {
        AddInvalidValueErrorMessage(tagValue, state.valueText);
        return false;
    }
    if (!state.defaultText.empty()) {
        if (!AssignText(state.defaultText, record.defaultValue)) {
            AddInvalidValueErrorMessage(tagDefaultValue, state.defaultText);
            return false;
        }
        if (!record.value.HasValidValue())
            record.value.Assign(record.defaultValue);
    }
    return true;
}

void DataPointProcessor::ReadListenerGroupAddresses(const pugi::xml_node& element,
                                                    ConfigServiceClient::SrvcDataPoint& record)
{
    const Reporter report(__func__, &messages);
    for (const pugi::xml_node& node : element.children()) {
        const std::string_view text = node.text().get();
        if (text.empty())
            continue; // nothing to read
        // A text without a number, or one above 65535, is no address: it is
        // reported and left out rather than entered as 0 or 65535.
        if (auto address = ScanNumber<std::uint16_t>(text)) {
            record.listenerGroupAddresses.push_back(*address);
            continue;
        }
        const std::string message =
            fmt::format("XML tag '{}' has invalid value: '{}'.", tagListenerGroupAddresses, text);
        report.Warning(message);
    }
}

bool DataPointProcessor::ReadDataPointFile(const IXmlFileLoader::IIterator& file, const char* root,
                                           const char* emptyText, const char* invalidText,
                                           ConfigServiceClient::SrvcDataPoint& record, const Reporter& report)
{
    // The file's name is needed for a message only.
    const auto fileName = [&file] { return file.Path().filename().string(); };
    const auto document = file.Load();
    if (!document) {
        AddLoadFromXmlError(fileName());
        return false;
    }
    const pugi::xml_node element = document->child(root);
    if (!element) {
        report.Error(fileName() + emptyText);
        return false;
    }
    if (!ReadDataPoint(element, record)) {
        report.Error(fileName() + invalidText);
        return false;
    }
    return true;
}

bool DataPointProcessor::RecordDataPoint(const boost::filesystem::path& file, const std::string& guid,
                                         std::uint32_t dataPoint, std::uint32_t channel, GuidIdBimap* ids,
                                         ParentChildBimap* parents, GuidFiles* files, const Reporter& report)
{
    if (ids && !files)
        static_cast<void>(ids->Insert(guid, dataPoint)); // a present GUID or id keeps its pairing
    if (ids && files)
        if (const auto text = files->Enter(*ids, guid, dataPoint, file)) {
            report.Error(*text);
            return false;
        }
    if (parents)
        static_cast<void>(parents->Insert(channel, dataPoint)); // a present child keeps its parent
    return true;
}

void DataPointProcessor::AddInvalidValueErrorMessage(std::string_view element, std::string_view text)
{
    const Reporter report(__func__, &messages);
    std::string message = fmt::format("XML tag '{}' has invalid ", element);
    message += text.empty() ? std::string("empty value.") : fmt::format("value: '{}'.", text);
    report.Error(message);
}

} // namespace Lurn
