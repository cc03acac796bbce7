#pragma once
// KNX datapoint types and the KNX address record of a data point.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

struct KNXDPT {
    std::uint8_t size = 0; // bits
    std::uint16_t main = 0;
    std::uint16_t sub = 0;
    bool operator==(const KNXDPT&) const = default;

    // "M.S", "DPT-M-S" or "DPST-M-S" in decimal; an empty main number reads
    // as 0. The size comes from the main number. Every call is journaled.
    static std::optional<KNXDPT> parse(std::string_view text);
};

// Read and write group addresses (0 = none), the datapoint type and the
// listener group addresses of one data point.
struct KNXADR {
    std::uint16_t read = 0;
    std::uint16_t write = 0;
    KNXDPT dpt{};
    std::vector<std::uint16_t> listeners;
    bool operator==(const KNXADR&) const = default;
};
