// The game's version string, shown by `floodtower --version`; the build gives it from the
// project's version (CMakeLists.txt), which the manual page and the AppStream data share.
namespace Client {
const char* GameVersion() { return FLOODTOWER_VERSION; }
}  // namespace Client
