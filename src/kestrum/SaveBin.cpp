#include "kestrum/SaveBin.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>

#include "engine/core/DataDirectory.h"
#include "engine/core/Log.h"

namespace Kestrum {
namespace {

constexpr const char* kFolderName = "KestrumSaves";

std::string ErrnoText() { return std::strerror(errno); }

bool WriteAll(int fd, std::span<const std::uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Makes the rename itself durable. A failure here leaves either the old or the new file,
// both complete, so it is not reported.
void SyncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

std::string SaveBin::GetFolder() {
  const std::string dir = engine::DataDirectory::Path();
  if (dir.empty()) return {};
  return dir + kFolderName;
}

std::string SaveBin::GetPath(const std::string& name) {
  const std::string folder = GetFolder();
  if (folder.empty()) return {};
  return folder + "/" + name;
}

bool SaveBin::CheckFolder() {
  // The folder is examined once; the data directory can only change through its override
  // (tests, --data-dir), so the check is remembered per folder.
  static std::string readyFolder;
  // A folder that cannot be created is reported once, not on every later save.
  static std::optional<std::string> failedFolder;
  const std::string folder = GetFolder();
  if (folder == readyFolder && !folder.empty()) return true;
  std::error_code ec;
  if (!folder.empty()) std::filesystem::create_directories(folder, ec);
  if (folder.empty() || !std::filesystem::is_directory(folder)) {
    if (folder != failedFolder) {
      failedFolder = folder;
      if (folder.empty()) {
        engine::Log::Error("Saves| error folder: no data directory");
      } else {
        engine::Log::Error("Saves| error folder {}: {}", folder, ec ? ec.message() : std::string("not a folder"));
      }
    }
    return false;
  }
  readyFolder = folder;
  failedFolder.reset();
  return true;
}

bool SaveBin::ReadFile(const std::string& path, std::vector<std::uint8_t>& out, std::string& error) {
  out.clear();
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    error = "cannot open " + path + ": " + ErrnoText();
    return false;
  }
  std::uint8_t chunk[8192];
  bool ok = true;
  for (;;) {
    const std::size_t n = std::fread(chunk, 1, sizeof chunk, f);
    out.insert(out.end(), chunk, chunk + n);
    if (out.size() > kMaxFileBytes) {
      error = path + " is larger than " + std::to_string(kMaxFileBytes) + " bytes";
      ok = false;
      break;
    }
    if (n < sizeof chunk) {
      if (std::ferror(f)) {
        error = "cannot read " + path + ": " + ErrnoText();
        ok = false;
      }
      break;
    }
  }
  std::fclose(f);
  return ok;
}

SaveResult SaveBin::WriteFile(const std::string& name, std::span<const std::uint8_t> bytes) {
  const std::string folder = GetFolder();
  const std::string path = GetPath(name);
  if (path.empty()) return SaveResult::Failed("cannot save " + name + ": no data directory");

  std::string temp = path + ".tmp.XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return SaveResult::Failed("cannot create a file in " + folder + ": " + ErrnoText());

  std::string failure;
  if (!WriteAll(fd, bytes)) {
    failure = "cannot write " + temp + ": " + ErrnoText();
  } else if (::fsync(fd) != 0) {
    failure = "cannot flush " + temp + ": " + ErrnoText();
  }
  if (::close(fd) != 0 && failure.empty()) failure = "cannot close " + temp + ": " + ErrnoText();
  if (failure.empty() && std::rename(temp.c_str(), path.c_str()) != 0)
    failure = "cannot replace " + path + ": " + ErrnoText();
  if (!failure.empty()) {
    ::unlink(temp.c_str());
    return SaveResult::Failed(failure);
  }
  SyncFolder(folder);
  return {};
}

void SaveBin::LoadFile(const std::string& name, const Decoder& decode) {
  CheckFolder();
  const std::string path = GetPath(name);
  if (path.empty()) return;
  std::error_code ec;
  if (!std::filesystem::exists(std::filesystem::symlink_status(path, ec))) return;  // first start

  std::vector<std::uint8_t> bytes;
  std::string error;
  if (ReadFile(path, bytes, error) && decode(bytes, error)) return;

  engine::Log::Info("Saves| {}: {}", name, error);
  std::filesystem::remove(path, ec);
  engine::Log::Error("Saves| error load {}", name);
}

}  // namespace Kestrum
