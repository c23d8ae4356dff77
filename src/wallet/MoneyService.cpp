/*
 * Changes the coin balance with saturating arithmetic and converts it to and from its save record.
 * The setter, Add and Take each raise isDirty, even when the number ends up unchanged.
 */
#include "wallet/MoneyService.h"

#include <limits>

#include "frame/GameLibrary.h"
#include "kestrum/NrbfClassBuilder.h"

namespace Client {
namespace {

// With the 32-bit amounts passed here the 64-bit sum cannot wrap before it is clamped: 2147483647
// + 1 gives 2147483647.
std::int32_t SaturatingAdd(std::int32_t a, std::int64_t b) {
  const std::int64_t sum = std::int64_t{a} + b;
  if (sum > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  if (sum < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(sum);
}

}  // namespace

void MoneyService::amount(std::int32_t value) {
  _amount = value;
  isDirty = true;
}

void MoneyService::Add(std::int32_t n) {
  _amount = SaturatingAdd(_amount, n);
  isDirty = true;
}

void MoneyService::Take(std::int32_t n) {
  // Widened before the minus sign, because the lowest 32-bit value has no positive counterpart in
  // 32 bits.
  _amount = SaturatingAdd(_amount, -std::int64_t{n});
  isDirty = true;
}

bool MoneyService::TakeIfIsSuffices(std::int32_t n) {
  if (!IsSuffices(n)) return false;
  Take(n);
  return true;
}

Kestrum::NrbfIndex MoneyService::ToNrbf(Kestrum::NrbfGraph& graph) const {
  return Kestrum::NrbfClassBuilder(graph, std::string(kNrbfClass), std::string(kGameLibrary))
      .Boolean("isDirty", isDirty)
      .Int32("_amount", _amount)
      .Build();
}

std::unique_ptr<MoneyService> MoneyService::FromNrbf(const Kestrum::NrbfClassView& view) {
  auto m = std::make_unique<MoneyService>();
  // One failed read drops the half-filled object.
  if (!view.Boolean("isDirty", m->isDirty) || !view.Int32("_amount", m->_amount)) return nullptr;
  return m;
}

}  // namespace Client
