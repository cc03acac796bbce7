#pragma once
// The days of the week on which a timer repeats, as a set of bits.
//
// Text form: seven characters, Monday first; '-' for a day that is not in
// the set, otherwise the day's letter of "MTWTFSS" (or '1' in digit mode).

#include <cstdint>
#include <string>
#include <string_view>

class WeekdayMask {
public:
    static constexpr std::uint32_t Monday = 1;
    static constexpr std::uint32_t Tuesday = 2;
    static constexpr std::uint32_t Wednesday = 4;
    static constexpr std::uint32_t Thursday = 8;
    static constexpr std::uint32_t Friday = 16;
    static constexpr std::uint32_t Saturday = 32;
    static constexpr std::uint32_t Sunday = 64;
    // A selection without any day (what a text without a day reads as).
    static constexpr std::uint32_t NoDay = 1024;

    constexpr WeekdayMask() noexcept = default;
    constexpr explicit WeekdayMask(std::uint32_t bits) noexcept : bits_(bits) {}

    constexpr std::uint32_t Bits() const noexcept { return bits_; }

    // Every character but '-' among the first seven selects its day; a text
    // that selects none gives NoDay.
    static WeekdayMask FromString(std::string_view text);

    std::string ToString(bool digitMode = false) const;

    // True when every day of the argument is in this mask.
    [[nodiscard]] constexpr bool Contains(WeekdayMask days) const noexcept { return (days.bits_ & ~bits_) == 0; }

    // True when any bit is set; NoDay counts.
    [[nodiscard]] constexpr bool Any() const noexcept { return bits_ != 0; }

    friend constexpr bool operator==(WeekdayMask, WeekdayMask) noexcept = default;

private:
    std::uint32_t bits_ = 0;
};
