#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "kestrum/NrbfClassView.h"
#include "kestrum/NrbfGraph.h"
#include "kestrum/NrbfReader.h"
#include "kestrum/NrbfWriter.h"

namespace Kestrum {

// Outcome of a save: success, or the reason it failed.
struct SaveResult {
  bool ok = true;
  std::string error;

  explicit operator bool() const { return ok; }
  static SaveResult Failed(std::string why) { return SaveResult{false, std::move(why)}; }
};

// A type T is stored as the root of a message when it offers:
//   static constexpr std::string_view kNrbfClass;          the class name it is recorded as
//   NrbfIndex ToNrbf(NrbfGraph&) const;                    adds itself (and its members)
//   static std::unique_ptr<T> FromNrbf(const NrbfClassView&); reads itself, null on failure
//                                                          (with the reason in the view's error)
// and optionally static const std::vector<NrbfClassLayout>& NrbfLayouts(), the member
// types of its classes for files whose records carry none.

// Reads a message whose root must be a T. Null with a reason in `error` otherwise.
template <class T>
std::unique_ptr<T> DecodeNrbf(std::span<const std::uint8_t> bytes, std::string& error) {
  NrbfReadOptions options;
  if constexpr (requires { T::NrbfLayouts(); }) options.knownLayouts = &T::NrbfLayouts();
  NrbfMessage message;
  if (!ReadNrbf(bytes, message, error, options)) return nullptr;
  const auto root = NrbfClassView::Open(message.graph, message.root, T::kNrbfClass, error);
  if (!root) return nullptr;
  return T::FromNrbf(*root);
}

// Writes `value` as a message rooted in it.
template <class T>
bool EncodeNrbf(const T& value, std::vector<std::uint8_t>& out, std::string& error) {
  NrbfGraph graph;
  const NrbfIndex root = value.ToNrbf(graph);
  return WriteNrbf(graph, root, out, error);
}

// The generic save store: one file per save name in the folder "KestrumSaves" of the data
// directory, each holding one message.
class SaveBin {
 public:
  // Files are read whole; anything larger than this is no save of ours.
  static constexpr std::size_t kMaxFileBytes = std::size_t{1} << 20;

  // Writes `graph` as the file of `name`. The message goes to a fresh temporary file in the
  // same folder, is flushed to the disk and then renamed over the old file, so that a crash
  // or power loss at any moment leaves either the old or the new file, never a mix.
  template <class T>
  static SaveResult Save(const T& graph, const std::string& name) {
    CheckFolder();
    std::vector<std::uint8_t> bytes;
    std::string error;
    if (!EncodeNrbf(graph, bytes, error)) return SaveResult::Failed("cannot encode " + name + ": " + error);
    return WriteFile(name, bytes);
  }

  // The root of the file of `name`; null when there is no file or when it cannot be read
  // as a T. A file that cannot be read is deleted, with the error line
  // "Saves| error load " + name.
  template <class T>
  static std::unique_ptr<T> Load(const std::string& name) {
    std::unique_ptr<T> result;
    LoadFile(name, [&](std::span<const std::uint8_t> bytes, std::string& error) {
      result = DecodeNrbf<T>(bytes, error);
      return result != nullptr;
    });
    return result;
  }

  // The data directory + "KestrumSaves/" + name; empty when there is no data directory.
  static std::string GetPath(const std::string& name);
  // The data directory + "KestrumSaves"; empty when there is no data directory.
  static std::string GetFolder();
  // Creates the folder when missing; examined once per process for each data directory.
  // A folder that cannot be created is logged and makes later saves fail.
  static bool CheckFolder();
  // Reads the whole file (at most kMaxFileBytes); false with a reason otherwise.
  static bool ReadFile(const std::string& path, std::vector<std::uint8_t>& out, std::string& error);

 private:
  using Decoder = std::function<bool(std::span<const std::uint8_t>, std::string&)>;
  static SaveResult WriteFile(const std::string& name, std::span<const std::uint8_t> bytes);
  static void LoadFile(const std::string& name, const Decoder& decode);
};

}  // namespace Kestrum
