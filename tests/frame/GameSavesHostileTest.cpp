// The save at boot when the system stands in the way: files without read permission,
// folders that cannot be searched, things that are no regular file. The file must stay as
// it is, the game must start, and nothing may be saved over it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "engine/core/Log.h"
#include "engine/ecs/Ecs.h"
#include "frame/GameSaveCmd.h"
#include "frame/GameSaveSystem.h"
#include "frame/GameSaves.h"
#include "support/SaveTestSupport.h"

namespace {

namespace fs = std::filesystem;
using Client::GameSaves;
using SaveTest::Fixture;
using SaveTest::TempDataDir;

using SaveTest::Hats;

// Runs `check` in a child process without the superuser's rights (tests may run as root,
// who may read anything) and returns what it printed. A crash or an uncaught exception in
// the child shows as "crashed".
std::string RunUnprivileged(const std::function<std::string()>& check) {
  int fds[2];
  if (::pipe(fds) != 0) return "no pipe";
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(3);
    const std::string out = check();
    if (::write(fds[1], out.data(), out.size()) < 0) ::_exit(4);
    ::_exit(0);
  }
  ::close(fds[1]);
  std::string out;
  char buffer[256];
  for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) out.append(buffer, static_cast<std::size_t>(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "crashed (status " + std::to_string(status) + ")";
  return out;
}

// What a boot made of the save: the load's outcome, whether a save is refused, and the
// error lines said about it.
std::string BootAndTrySaving() {
  const auto hats = Hats(5);
  engine::LogCapture log;
  const auto saves = GameSaves::Load(hats);
  saves->moneyService->Add(10);  // a change the game would want to write
  const bool refused = !saves->Save();
  int errorLines = 0;
  for (const auto& line : log.Lines()) errorLines += line.rfind("Saves| error load gs: ", 0) == 0 ? 1 : 0;
  return "status=" + std::to_string(static_cast<int>(saves->loadReport.status)) +
         " canSave=" + std::to_string(saves->CanSave()) + " refused=" + std::to_string(refused) +
         " loadLines=" + std::to_string(errorLines) + " level=" + std::to_string(saves->levelState->currentLevel);
}

const std::string kLeftInPlace = "status=" + std::to_string(static_cast<int>(Kestrum::LoadReport::Status::NotRead)) +
                                 " canSave=0 refused=1 loadLines=1 level=0";

TEST(GameSavesHostileTest, FileWithoutReadPermissionIsLeftAndNotSavedOver) {
  TempDataDir dir;
  dir.PlaceSave(Fixture("progressed.bin"));
  fs::permissions(dir.Root(), fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
  fs::permissions(dir.Folder(), fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
  fs::permissions(dir.SaveFile(), fs::perms::none);
  EXPECT_EQ(RunUnprivileged(BootAndTrySaving), kLeftInPlace) << "the game starts afresh and keeps off the file";
  fs::permissions(dir.SaveFile(), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(SaveTest::ReadBytes(dir.SaveFile()), Fixture("progressed.bin")) << "the progress is still there";
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.Folder()), fs::directory_iterator()), 1) << "nothing moved aside";
}

// Used to end the game at start with an uncaught filesystem error (exit 134).
TEST(GameSavesHostileTest, FolderThatCannotBeSearchedNeitherCrashesNorLosesTheFile) {
  const std::pair<const char*, bool> cases[] = {{"the save folder", true}, {"the data directory", false}};
  for (const auto& [what, saveFolder] : cases) {
    TempDataDir dir;
    dir.PlaceSave(Fixture("progressed.bin"));
    const auto readable = fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec;
    fs::permissions(dir.Root(), readable);
    fs::permissions(dir.Folder(), readable);
    const std::string locked = saveFolder ? dir.Folder() : dir.Root();
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);  // no x
    EXPECT_EQ(RunUnprivileged(BootAndTrySaving), kLeftInPlace) << what;
    fs::permissions(locked, readable);
    EXPECT_EQ(SaveTest::ReadBytes(dir.SaveFile()), Fixture("progressed.bin")) << what << ": the file is untouched";
  }
}

TEST(GameSavesHostileTest, ThingsThatAreNoRegularFileAreLeftInPlace) {
  const std::pair<const char*, std::function<void(const std::string&)>> cases[] = {
      {"a FIFO", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
      {"a folder", [](const std::string& p) { fs::create_directories(p + "/inside"); }},
  };
  for (const auto& [what, make] : cases) {
    TempDataDir dir;
    fs::create_directories(dir.Folder());
    make(dir.SaveFile());
    const auto type = fs::symlink_status(dir.SaveFile()).type();
    EXPECT_EQ(BootAndTrySaving(), kLeftInPlace) << what << " in place of the save";
    EXPECT_EQ(fs::symlink_status(dir.SaveFile()).type(), type) << what << " stays";
  }
}

// While an unread file is kept, the save system writes nothing, and its commands do not
// pile up for ever.
TEST(GameSavesHostileTest, SaveSystemWritesNothingWhileAnUnreadFileIsKept) {
  TempDataDir dir;
  fs::create_directories(dir.Folder());
  ASSERT_EQ(::mkfifo(dir.SaveFile().c_str(), 0600), 0);
  const auto hats = Hats(5);
  const auto saves = GameSaves::Load(hats);
  engine::ecs::World world;
  engine::ecs::Systems systems(world);
  systems.Add<Client::Systems::GameSaveSystem>();
  systems.Inject(saves.get());
  systems.Init();
  const auto e = world.NewEntity();
  world.Add<Client::GameSaveCmd>(e);
  saves->moneyService->Add(500);
  engine::LogCapture log;
  systems.Run();
  EXPECT_FALSE(world.IsAlive(e)) << "the request is dropped";
  EXPECT_TRUE(log.Lines().empty()) << "what happens was said once at load";
  EXPECT_EQ(fs::symlink_status(dir.SaveFile()).type(), fs::file_type::fifo) << "nothing replaced the FIFO";
}

}  // namespace
