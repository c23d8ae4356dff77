// Fuzz target for the save-file reader: any input must be read or rejected without a
// crash, a sanitizer report or a runaway allocation, and whatever is accepted must survive
// being written and read again.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "frame/GameSaves.h"
#include "kestrum/NrbfReader.h"
#include "kestrum/NrbfWriter.h"
#include "kestrum/SaveBin.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

// The generic reader: an accepted graph that the writer can lay out must read back.
void CheckGraph(std::span<const std::uint8_t> bytes) {
  Kestrum::NrbfReadOptions options;
  options.knownLayouts = &Client::GameSaves::NrbfLayouts();
  Kestrum::NrbfMessage message;
  std::string error;
  if (!Kestrum::ReadNrbf(bytes, message, error, options)) {
    Require(!error.empty());
    return;
  }
  Require(message.graph.IsValid(message.root) && message.size <= bytes.size());
  std::vector<std::uint8_t> written;
  if (!Kestrum::WriteNrbf(message.graph, message.root, written, error)) return;  // shapes we never write
  Kestrum::NrbfMessage again;
  Require(Kestrum::ReadNrbf(written, again, error, options));
  Require(again.size == written.size());
}

// The game's record: an accepted record writes back to bytes that decode and write the same.
void CheckRecord(std::span<const std::uint8_t> bytes) {
  std::string error;
  const auto saves = Kestrum::DecodeNrbf<Client::GameSaves>(bytes, error);
  if (!saves) {
    Require(!error.empty());
    return;
  }
  std::vector<std::uint8_t> first;
  Require(Kestrum::EncodeNrbf(*saves, first, error));
  const auto again = Kestrum::DecodeNrbf<Client::GameSaves>(first, error);
  Require(again != nullptr);
  std::vector<std::uint8_t> second;
  Require(Kestrum::EncodeNrbf(*again, second, error));
  Require(first == second);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  CheckGraph(bytes);
  CheckRecord(bytes);
  return 0;
}
