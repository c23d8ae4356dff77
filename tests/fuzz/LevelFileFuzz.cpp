// Fuzz target for the level loader: any bytes must be parsed, read and checked, or refused
// with a message, without a crash, a sanitizer report or a runaway allocation.
#include <cstdint>
#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

#include "content/JsonReader.h"
#include "content/LevelCheck.h"
#include "content/LevelFile.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  Client::ContentIssues issues;
  nlohmann::json root;
  if (!Client::ParseJsonText(text, root, issues)) {
    Require(!issues.empty());
    return 0;
  }
  const auto level = Client::LevelFile::Read(root, "Fuzz", issues);
  if (!level || !issues.empty()) {
    Require(!issues.empty());
    return 0;
  }
  Client::LevelCheck::CheckLevel(*level, nullptr);
  return 0;
}
