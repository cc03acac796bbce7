// Value properties of data points and KNX group address texts.

#include "AmoModel.h"
#include "Journal.h"

#include <charconv>
#include <optional>
#include <tuple>

namespace {

// The position of a name is its sub type value, so 2 is "Temperature". Reordering the names would
// change the meaning of existing values.
constexpr const char* SUB_TYPE_NAMES[] = {"None", "Percent", "Temperature", "Brightness", "Angle", "Color"};

// A whole decimal number up to the limit.
std::optional<unsigned> Decimal(std::string_view text, unsigned limit)
{
    unsigned value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value, 10);
    // from_chars stops at the first character that is no digit, so the end pointer must be
    // checked: "12a" would otherwise pass as 12. Signs and leading blanks are refused, and a
    // number too large for unsigned sets ec.
    if (text.empty() || result.ec != std::errc{} || result.ptr != text.data() + text.size() || value > limit)
        return std::nullopt;
    return value;
}

} // namespace

// Starts at 1 because "None" and an unknown name both give 0; the caller cannot tell them apart.
AmoDP::AmoValueSubType AmoDP::GetValueSubTypeFromName(std::string_view name)
{
    for (std::size_t i = 1; i < std::size(SUB_TYPE_NAMES); ++i)
        if (name == SUB_TYPE_NAMES[i])
            return static_cast<AmoValueSubType>(i);
    return 0;
}

// A value past the end of the table reads as "None", so 6 gives the same text as 0.
std::string AmoDP::GetNameFromValueSubType(AmoValueSubType subType)
{
    return subType < std::size(SUB_TYPE_NAMES) ? SUB_TYPE_NAMES[subType] : SUB_TYPE_NAMES[0];
}

std::string AmoDP::GetNameFromDefaultValueInit(DEFAULT_VALUE_INIT init)
{
    constexpr const char* names[] = {"None", "DefaultValue", "ReadOnStart", "Always"};
    return init < std::size(names) ? names[init] : names[0];
}

// Stores the value directly and returns true in every case; notify, force and source have no
// effect here.
bool AmoDP::SetValue(const AMOVALUE& newValue, bool notify, bool force, const std::string& source)
{
    StandIn::Record("AmoDP::SetValue", GetName() + "=" + newValue.ToString());
    properties.value = newValue;
    return true;
}

namespace {

// Turns a tuple of references into a tuple of copies. Its result type is what Configurable uses to
// store the fields.
template <class... T>
std::tuple<T...> ByValue(const std::tuple<T&...>& fields)
{
    return fields;
}

} // namespace

// The one list of fields that are kept and restored. The tuple holds references, so assigning to
// it writes the members; a field added here is covered by both KeepUnconfigured and
// RestoreUnconfigured.
auto AmoDP::ConfigurableFields()
{
    return std::tie(enabled, flags, entityName, properties, eventAlways, permitReadFromBus);
}

// What the configuration service sets on a data point, by value.
struct AmoDP::Configurable {
    decltype(ByValue(std::declval<AmoDP&>().ConfigurableFields())) fields;
    // Null for the defaults, as most data points have them.
    std::unique_ptr<const AmoDP::Extras> extras;
    std::optional<KNXADR> address;
};

// Allocated only for a data point that has extras other than the defaults, is being edited, or has
// a kept state.
struct AmoDP::Rare {
    Extras extras;
    std::unique_ptr<const Configurable> unconfigured;
};

AmoDP::AmoDP(std::uint32_t type, std::uint32_t id, std::string name) : AmoObject(type, id, std::move(name)) {}

AmoDP::~AmoDP() = default;

// Without a Rare, all data points share one set of defaults. Do not hold the reference across
// SetExtras, which may free the Rare behind it.
const AmoDP::Extras& AmoDP::GetExtras() const
{
    static const Extras defaults;
    return rare ? rare->extras : defaults;
}

AmoDP::Extras& AmoDP::EditExtras()
{
    if (!rare)
        rare = std::make_unique<Rare>();
    return rare->extras;
}

// Default values release the Rare to save memory, unless it still holds the unconfigured state;
// then only the extras are reset.
void AmoDP::SetExtras(Extras values)
{
    if (values != Extras{})
        EditExtras() = std::move(values);
    else if (rare && rare->unconfigured)
        rare->extras = {};
    else
        rare.reset();
}

// The first call wins: until RestoreUnconfigured has run, further calls leave the kept state
// alone, so a second configuration does not overwrite it.
void AmoDP::KeepUnconfigured()
{
    if (rare && rare->unconfigured)
        return;
    const auto* knx = dynamic_cast<const AmoKnxDP*>(this);
    auto extras = GetExtras() == Extras{} ? nullptr : std::make_unique<const Extras>(GetExtras());
    auto kept = std::make_unique<const Configurable>(Configurable{
        ConfigurableFields(), std::move(extras), knx ? std::optional<KNXADR>(knx->address) : std::nullopt});
    if (!rare)
        rare = std::make_unique<Rare>();
    rare->unconfigured = std::move(kept);
}

void AmoDP::RestoreUnconfigured()
{
    if (!rare || !rare->unconfigured)
        return;
    // Moving the state out first leaves unconfigured null, which lets SetExtras free the Rare. The
    // local pointer keeps the values alive meanwhile.
    const std::unique_ptr<const Configurable> kept = std::move(rare->unconfigured);
    ConfigurableFields() = kept->fields;
    SetExtras(kept->extras ? *kept->extras : Extras{});
    if (auto* knx = dynamic_cast<AmoKnxDP*>(this); knx && kept->address)
        knx->address = kept->address.value();
}

// Accepts one, two or three parts: "2563", "1/515" and "1/2/3" all give 2563, as 1 << 11 is 2048
// and 2 << 8 is 512. Malformed or out-of-range text gives 0, the same as "0/0/0".
std::uint16_t AmoKnxDP::AddressFromString(std::string_view text)
{
    // The parts between the slashes; a fourth part makes no address.
    std::string_view parts[3];
    std::size_t count = 0;
    for (std::size_t start = 0;;) {
        if (count == std::size(parts))
            return 0;
        const auto slash = text.find('/', start);
        parts[count++] = text.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        if (slash == std::string_view::npos)
            break;
        start = slash + 1;
    }
    if (count == 1)
        return static_cast<std::uint16_t>(Decimal(parts[0], 0xFFFF).value_or(0));
    if (count == 2) {
        const auto main = Decimal(parts[0], 31);
        const auto sub = Decimal(parts[1], 2047);
        return main && sub ? static_cast<std::uint16_t>(*main << 11 | *sub) : 0;
    }
    // The limits are those of 5, 3 and 8 bits, so the shifted parts cannot overlap.
    const auto main = Decimal(parts[0], 31);
    const auto middle = Decimal(parts[1], 7);
    const auto sub = Decimal(parts[2], 255);
    return main && middle && sub ? static_cast<std::uint16_t>(*main << 11 | *middle << 8 | *sub) : 0;
}

// The reverse of AddressFromString: 2563 gives "1/515" with two levels and "1/2/3" with three.
std::string AmoKnxDP::StringFromAddress(std::uint16_t address, bool twoLevel)
{
    const unsigned main = address >> 11;
    if (twoLevel)
        return std::to_string(main) + "/" + std::to_string(address & 0x7FFu);
    return std::to_string(main) + "/" + std::to_string((address >> 8) & 0x7u) + "/" + std::to_string(address & 0xFFu);
}
