#pragma once
#include <string_view>

namespace Client {

// The library display name the game's saved classes are recorded under. The reference save
// files in tests/fixtures/nrbf carry this name; using it too makes our files byte for byte
// the same as those for the same values.
inline constexpr std::string_view kGameLibrary = "Assembly-CSharp, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";

}  // namespace Client
