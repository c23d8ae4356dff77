#pragma once
#include <cstdint>

namespace Kestrum {

// A date-time as the save format stores it: 64 bits holding the ticks (100 ns units since
// 0001-01-01) in the low 62 bits and the kind in the top two. Kept raw so that a loaded
// value is written back bit for bit.
struct DateTime {
  enum class Kind : std::uint8_t { Unspecified = 0, Utc = 1, Local = 2 };

  static constexpr std::uint64_t kTicksMask = 0x3FFFFFFFFFFFFFFFull;

  std::uint64_t raw = 0;

  static constexpr DateTime FromTicks(std::int64_t ticks, Kind kind) {
    return DateTime{(static_cast<std::uint64_t>(ticks) & kTicksMask) | (std::uint64_t(kind) << 62)};
  }
  constexpr std::int64_t Ticks() const { return static_cast<std::int64_t>(raw & kTicksMask); }
  // The top-bits value 3 is a local time flagged as falling in the repeated hour of a
  // daylight-saving change; it is still a local time.
  constexpr Kind GetKind() const {
    const auto bits = static_cast<std::uint8_t>(raw >> 62);
    return bits == 0 ? Kind::Unspecified : bits == 1 ? Kind::Utc : Kind::Local;
  }
  constexpr bool operator==(const DateTime&) const = default;
};

}  // namespace Kestrum
