// The game's version string, shown by `floodtower --version`.
namespace Client {
const char* GameVersion() { return "0.1.0"; }
}  // namespace Client
