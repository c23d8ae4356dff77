#pragma once
#include <cstdint>
#include <memory>
#include <string_view>

#include "kestrum/NrbfClassView.h"
#include "kestrum/NrbfGraph.h"

namespace Client {

// The player's coin balance, persisted as the moneyService member of the save record.
// Every change of the balance sets isDirty so that the coin labels get refreshed.
class MoneyService {
 public:
  // The balance changed since the coin labels were last refreshed.
  bool isDirty = false;

  std::int32_t amount() const { return _amount; }
  void amount(std::int32_t value);

  bool IsSuffices(std::int32_t cost) const { return _amount >= cost; }
  bool IsZero() const { return _amount == 0; }
  // Adds n coins (n may be negative). The balance stops at the limits of its type rather
  // than wrapping around.
  void Add(std::int32_t n);
  // Takes n coins without checking the balance: callers that may overdraw ask IsSuffices first.
  void Take(std::int32_t n);
  // Takes n coins when the balance covers them; otherwise changes nothing and returns false.
  bool TakeIfIsSuffices(std::int32_t n);

  static constexpr std::string_view kNrbfClass = "Client.MoneyService";
  Kestrum::NrbfIndex ToNrbf(Kestrum::NrbfGraph& graph) const;
  static std::unique_ptr<MoneyService> FromNrbf(const Kestrum::NrbfClassView& view);

 private:
  std::int32_t _amount = 0;
};

}  // namespace Client
