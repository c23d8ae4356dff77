// Fuzz target for the replay reader: any bytes must be read or refused with a message,
// without a crash, a sanitizer report or a runaway allocation; a recording that was read
// must read again the same once written back.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "replay/ReplayFile.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string error;
  const auto replay = Client::ParseReplay(text, error);
  if (!replay) {
    Require(!error.empty());
    return 0;
  }
  if (replay->script) return 0;  // scripts have forms a recording never writes
  std::string written = Client::HeaderLine(replay->header);
  for (const Client::ReplayLine& line : replay->lines) written += Client::FrameLine(line);
  if (replay->outcome) written += Client::OutcomeLines(*replay->outcome);
  const auto again = Client::ParseReplay(written, error);
  Require(again.has_value());
  Require(again->lines.size() == replay->lines.size());
  Require(again->outcome.has_value() == replay->outcome.has_value());
  if (replay->outcome) Require(*again->outcome == *replay->outcome);
  return 0;
}
