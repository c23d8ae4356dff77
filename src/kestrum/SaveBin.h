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

// How reading a save went.
struct LoadReport {
  enum class Status {
    Loaded,      // the file was read and decoded
    Missing,     // there is no file (first start)
    NotRead,     // the system kept us from reading it (permission, I/O, not a regular
                 // file): it is left where it is and must not be saved over
    MovedAside,  // it was read and found corrupt or foreign, and renamed to `movedTo`
    Corrupt,     // corrupt or foreign, and it could not be moved aside: left in place
  };
  Status status = Status::Missing;
  std::string reason;   // why it was not loaded
  std::string movedTo;  // MovedAside: the file's new name in the save folder

  // True when the file of the save is still there unread, so a save would destroy it.
  bool KeepsFileInPlace() const { return status == Status::NotRead || status == Status::Corrupt; }
};

// What reading a file gave.
enum class ReadStatus { Read, Missing, Failed };

// The generic save store: one file per save name in the folder "KestrumSaves" of the data
// directory, each holding one message. A save is never deleted: a file that cannot be read
// is either left alone (system trouble) or moved aside (corrupt content).
class SaveBin {
 public:
  // Only this much of a file is read: a message ends at its message-end record, and the
  // game's messages are far shorter; whatever follows is ignored, as the runtime's reader does.
  static constexpr std::size_t kMaxFileBytes = std::size_t{1} << 20;
  // How many moved-aside files of one save are kept (the newest).
  static constexpr int kKeptUnreadable = 3;

  // Writes `graph` as the file of `name`. The message goes to a fresh temporary file in the
  // same folder, is flushed to the disk and then renamed over the old file, so that a crash
  // or power loss at any moment leaves either the old or the new file, never a mix. A
  // folder that vanished since the last save is made again. A save that is not durable
  // (SetDurable) skips the flush; its rename still keeps a reader from seeing half a file.
  template <class T>
  static SaveResult Save(const T& graph, const std::string& name) {
    CheckFolder();
    std::vector<std::uint8_t> bytes;
    std::string error;
    if (!EncodeNrbf(graph, bytes, error)) return SaveResult::Failed("cannot encode " + name + ": " + error);
    return WriteFile(name, bytes);
  }

  // The root of the file of `name`; null when there is no file or when it cannot be read
  // as a T, with what happened in `report`. Temporary files left by interrupted saves are
  // removed first. A file the system does not let us read stays where it is, with one error
  // line; a corrupt or foreign one is moved aside ("name.unreadable-<date>") with the error
  // line "Saves| error load " + name.
  template <class T>
  static std::unique_ptr<T> Load(const std::string& name, LoadReport* report = nullptr) {
    std::unique_ptr<T> result;
    LoadReport local;
    LoadFile(name, report ? *report : local, [&](std::span<const std::uint8_t> bytes, std::string& error) {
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
  // A folder that cannot be created is logged once and makes later saves fail.
  static bool CheckFolder();
  // Reads the start of a regular file (at most kMaxFileBytes) without ever blocking: a
  // FIFO, a device or a folder is refused. Failed comes with a reason in `error`.
  static ReadStatus ReadFile(const std::string& path, std::vector<std::uint8_t>& out, std::string& error);
  // How many files this process has written (diagnostics and tests).
  static long FilesWritten();
  // Whether saves must outlive a crash; on unless turned off. A run whose data folder is a
  // scratch folder of its own, removed when the run ends, turns it off: nothing in it is
  // meant to outlive the run. Durable saves wait for the disk (the file, then its folder);
  // the others do not, and the game writes its record less often (GameSaveSystem).
  static void SetDurable(bool durable);
  static bool Durable();
  // How many times this process waited for the disk (diagnostics and tests).
  static long DiskFlushes();
  // Removes the temporary files "name.tmp.*" that interrupted saves left in the folder;
  // returns how many went.
  static int RemoveStaleTemporaries(const std::string& name);

 private:
  using Decoder = std::function<bool(std::span<const std::uint8_t>, std::string&)>;
  static SaveResult WriteFile(const std::string& name, std::span<const std::uint8_t> bytes);
  static void LoadFile(const std::string& name, LoadReport& report, const Decoder& decode);
  // Renames the file of `name` to a free "name.unreadable-<date>" and drops the oldest such
  // files beyond kKeptUnreadable; false with a reason when it could not be renamed.
  static bool MoveAside(const std::string& name, std::string& movedTo, std::string& error);
};

}  // namespace Kestrum
