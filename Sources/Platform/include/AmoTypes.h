#pragma once
// Object type codes of the object model. GetType() is exact; IsTypeOf()
// also answers the class code of the object's class and of its bases, and 1.

#include <cstdint>

namespace AmoType {
inline constexpr std::uint32_t Any = 1;
inline constexpr std::uint32_t Root = 5;
inline constexpr std::uint32_t Device = 17;
inline constexpr std::uint32_t Devices = 19;
inline constexpr std::uint32_t Channel = 33;
inline constexpr std::uint32_t ConditionsContainer = 35;
inline constexpr std::uint32_t DP = 65;
inline constexpr std::uint32_t User = 129;
inline constexpr std::uint32_t Users = 131;
inline constexpr std::uint32_t Application = 513;
inline constexpr std::uint32_t Applications = 515;
inline constexpr std::uint32_t Component = 1025;
inline constexpr std::uint32_t Components = 1027;
inline constexpr std::uint32_t ObjectRef = 2049;
inline constexpr std::uint32_t ObjectRefs = 2051;
inline constexpr std::uint32_t Group = 8193;
inline constexpr std::uint32_t Groups = 8195;
inline constexpr std::uint32_t MapDP = 0x10041;
inline constexpr std::uint32_t VarDP = 0x20041;
inline constexpr std::uint32_t KnxDP = 0x30041;
inline constexpr std::uint32_t TimerDP = 0x40041;
inline constexpr std::uint32_t CalendarDP = 0x40141;
inline constexpr std::uint32_t DeviceDP = 0x500041;
inline constexpr std::uint32_t Enum = 0x000003;
inline constexpr std::uint32_t ProjectPart = 0xB00001;
inline constexpr std::uint32_t ProjectParts = 0xB00003;
inline constexpr std::uint32_t ChannelView = 0x600001;
inline constexpr std::uint32_t ChannelViews = 0x600003;
inline constexpr std::uint32_t DPView = 0x700001;
inline constexpr std::uint32_t DPViews = 0x700003;
inline constexpr std::uint32_t TypedElement = 0x800003;
inline constexpr std::uint32_t ChannelMapping = 0xA00001;
inline constexpr std::uint32_t ChannelMappings = 0xA00003;
inline constexpr std::uint32_t ChannelRef = 0xC00001;
inline constexpr std::uint32_t ChannelRefs = 0xC00003;
inline constexpr std::uint32_t ChannelConnector = 0xD00001;
inline constexpr std::uint32_t ChannelConnectors = 0xD00003;
inline constexpr std::uint32_t Channels = 0xE00003;
inline constexpr std::uint32_t DPs = 0xF00003;
} // namespace AmoType

// Ids handed to factories: all ones means "assign one".
inline constexpr std::uint32_t AMO_INVALID_ID = 0xFFFFFFFFu;
