#include "kestrum/SaveBin.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <utility>

#include "engine/core/DataDirectory.h"
#include "engine/core/Log.h"

// The store works with plain system calls: each reports its own error, nothing throws, and
// no call can block on a file that is not a regular one.
namespace Kestrum {
namespace {

constexpr const char* kFolderName = "KestrumSaves";
constexpr const char* kTemporaryMark = ".tmp.";
constexpr const char* kUnreadableMark = ".unreadable-";

long filesWritten = 0;
bool durable = true;
long diskFlushes = 0;

std::string ErrnoText(int error = errno) { return std::strerror(error); }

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

// Waits until the disk holds what was written to `fd`.
bool SyncFile(int fd) {
  ++diskFlushes;
  return ::fsync(fd) == 0;
}

// Makes the rename itself durable. A failure here leaves either the old or the new file,
// both complete, so it is not reported.
void SyncFolder(const std::string& folder) {
  ++diskFlushes;
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

bool IsFolder(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// mkdir -p; false with the reason of the first step that failed.
bool MakeFolders(const std::string& path, std::string& error) {
  if (IsFolder(path)) return true;
  for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    const std::string part = path.substr(0, slash);
    if (!part.empty() && ::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) {
      error = "cannot create " + part + ": " + ErrnoText();
      return false;
    }
    if (slash == std::string::npos) break;
  }
  if (IsFolder(path)) return true;
  struct stat st {};
  error = ::stat(path.c_str(), &st) != 0 ? path + ": " + ErrnoText() : path + " is not a folder";
  return false;
}

// The names in `folder` that start with `prefix`; false when the folder cannot be listed.
bool NamesStartingWith(const std::string& folder, const std::string& prefix, std::vector<std::string>& names) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return false;
  while (const dirent* e = ::readdir(dir))
    if (std::strncmp(e->d_name, prefix.c_str(), prefix.size()) == 0) names.emplace_back(e->d_name);
  ::closedir(dir);
  std::sort(names.begin(), names.end());
  return true;
}

bool IsRegularFile(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// "20261225-004737", the local time, so that the names sort by age.
std::string DateStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return text;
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
  std::string error = "no data directory";
  if (folder.empty() || !MakeFolders(folder, error)) {
    if (folder != failedFolder) {
      failedFolder = folder;
      if (folder.empty()) {
        engine::Log::Error("Saves| error folder: {}", error);
      } else {
        engine::Log::Error("Saves| error folder {}: {}", folder, error);
      }
    }
    return false;
  }
  readyFolder = folder;
  failedFolder.reset();
  return true;
}

ReadStatus SaveBin::ReadFile(const std::string& path, std::vector<std::uint8_t>& out, std::string& error) {
  out.clear();
  // Not blocking: opening a FIFO for reading would otherwise wait for a writer.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    const int e = errno;
    error = "cannot open " + path + ": " + ErrnoText(e);
    return e == ENOENT ? ReadStatus::Missing : ReadStatus::Failed;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    error = "cannot examine " + path + ": " + ErrnoText();
    ::close(fd);
    return ReadStatus::Failed;
  }
  if (!S_ISREG(st.st_mode)) {
    error = path + " is not a regular file";
    ::close(fd);
    return ReadStatus::Failed;
  }
  out.resize(std::min(kMaxFileBytes, static_cast<std::size_t>(std::max<off_t>(st.st_size, 0))));
  std::size_t done = 0;
  ReadStatus status = ReadStatus::Read;
  while (done < out.size()) {
    const ssize_t n = ::read(fd, out.data() + done, out.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = "cannot read " + path + ": " + ErrnoText();
      status = ReadStatus::Failed;
      break;
    }
    if (n == 0) break;  // the file shrank meanwhile
    done += static_cast<std::size_t>(n);
  }
  out.resize(done);
  ::close(fd);
  return status;
}

int SaveBin::RemoveStaleTemporaries(const std::string& name) {
  const std::string folder = GetFolder();
  std::vector<std::string> names;
  if (folder.empty()) return 0;
  if (!NamesStartingWith(folder, name + kTemporaryMark, names)) {
    if (errno != ENOENT) engine::Log::Error("Saves| cannot look for temporary files in {}: {}", folder, ErrnoText());
    return 0;
  }
  int removed = 0;
  for (const std::string& n : names) {
    const std::string path = folder + "/" + n;
    if (!IsRegularFile(path)) continue;
    if (::unlink(path.c_str()) == 0) {
      ++removed;
    } else {
      engine::Log::Error("Saves| cannot remove the temporary file {}: {}", path, ErrnoText());
    }
  }
  if (removed > 0) engine::Log::Info("Saves| removed {} temporary file(s) of interrupted saves", removed);
  return removed;
}

SaveResult SaveBin::WriteFile(const std::string& name, std::span<const std::uint8_t> bytes) {
  const std::string folder = GetFolder();
  const std::string path = GetPath(name);
  if (path.empty()) return SaveResult::Failed("cannot save " + name + ": no data directory");

  std::string temp = path + kTemporaryMark + "XXXXXX";
  int fd = ::mkstemp(temp.data());
  if (fd < 0 && errno == ENOENT) {
    // The folder went away during the session: make it again.
    std::string error;
    if (!MakeFolders(folder, error)) return SaveResult::Failed("cannot create a file in " + folder + ": " + error);
    temp = path + kTemporaryMark + "XXXXXX";
    fd = ::mkstemp(temp.data());
  }
  if (fd < 0) return SaveResult::Failed("cannot create a file in " + folder + ": " + ErrnoText());

  std::string failure;
  if (!WriteAll(fd, bytes)) {
    failure = "cannot write " + temp + ": " + ErrnoText();
  } else if (durable && !SyncFile(fd)) {
    failure = "cannot flush " + temp + ": " + ErrnoText();
  }
  if (::close(fd) != 0 && failure.empty()) failure = "cannot close " + temp + ": " + ErrnoText();
  if (failure.empty() && std::rename(temp.c_str(), path.c_str()) != 0)
    failure = "cannot replace " + path + ": " + ErrnoText();
  if (!failure.empty()) {
    ::unlink(temp.c_str());
    return SaveResult::Failed(failure);
  }
  if (durable) SyncFolder(folder);
  ++filesWritten;
  return {};
}

long SaveBin::FilesWritten() { return filesWritten; }
void SaveBin::SetDurable(bool on) { durable = on; }
bool SaveBin::Durable() { return durable; }
long SaveBin::DiskFlushes() { return diskFlushes; }

namespace {

// The age order of moved-aside names "name.unreadable-<date>[-<n>]": by date, then by n
// (the plain name being the first of its second).
std::pair<std::string, long> AgeKey(const std::string& fileName, std::size_t prefixLength) {
  const std::string rest = fileName.substr(prefixLength);
  constexpr std::size_t kStampLength = 15;  // 20261225-004737
  if (rest.size() <= kStampLength + 1 || rest[kStampLength] != '-') return {rest, 1};
  return {rest.substr(0, kStampLength), std::strtol(rest.c_str() + kStampLength + 1, nullptr, 10)};
}

}  // namespace

bool SaveBin::MoveAside(const std::string& name, std::string& movedTo, std::string& error) {
  const std::string folder = GetFolder();
  const std::string prefix = name + kUnreadableMark;
  const std::string stamp = DateStamp();
  std::vector<std::string> existing;
  NamesStartingWith(folder, prefix, existing);
  // A number above every one used in this second, so that a newer file never takes the
  // name of an older one that was dropped.
  long number = 0;
  for (const std::string& n : existing) {
    const auto key = AgeKey(n, prefix.size());
    if (key.first == stamp) number = std::max(number, key.second);
  }
  const std::string target = number == 0 ? prefix + stamp : prefix + stamp + "-" + std::to_string(number + 1);
  if (std::rename(GetPath(name).c_str(), (folder + "/" + target).c_str()) != 0) {
    error = "cannot move it aside: " + ErrnoText();
    return false;
  }
  movedTo = target;
  SyncFolder(folder);
  // Keep the newest few.
  std::vector<std::string> kept;
  if (!NamesStartingWith(folder, prefix, kept)) return true;
  std::sort(kept.begin(), kept.end(), [&](const std::string& a, const std::string& b) {
    return AgeKey(a, prefix.size()) < AgeKey(b, prefix.size());
  });
  for (std::size_t i = 0; i + static_cast<std::size_t>(kKeptUnreadable) < kept.size(); ++i) {
    const std::string path = folder + "/" + kept[i];
    if (IsRegularFile(path) && ::unlink(path.c_str()) != 0)
      engine::Log::Error("Saves| cannot remove the old unreadable save {}: {}", path, ErrnoText());
  }
  return true;
}

void SaveBin::LoadFile(const std::string& name, LoadReport& report, const Decoder& decode) {
  report = LoadReport{};
  CheckFolder();
  const std::string path = GetPath(name);
  if (path.empty()) return;
  RemoveStaleTemporaries(name);

  std::vector<std::uint8_t> bytes;
  std::string error;
  switch (ReadFile(path, bytes, error)) {
    case ReadStatus::Missing:
      return;  // first start
    case ReadStatus::Failed:
      report.status = LoadReport::Status::NotRead;
      report.reason = error;
      engine::Log::Error("Saves| error load {}: {}; the file is left as it is and this session will not save over it",
                         name, error);
      return;
    case ReadStatus::Read:
      break;
  }
  if (decode(bytes, error)) {
    report.status = LoadReport::Status::Loaded;
    return;
  }
  report.reason = error;
  std::string moveError;
  if (MoveAside(name, report.movedTo, moveError)) {
    report.status = LoadReport::Status::MovedAside;
    engine::Log::Info("Saves| {}: {}; kept as {}, starting afresh", name, error, report.movedTo);
  } else {
    report.status = LoadReport::Status::Corrupt;
    engine::Log::Info("Saves| {}: {}; {}, so this session will not save over it", name, error, moveError);
  }
  engine::Log::Error("Saves| error load {}", name);
}

}  // namespace Kestrum
