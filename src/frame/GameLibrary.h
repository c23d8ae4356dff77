#pragma once
#include <string_view>

namespace Client {

// The library display name the game's saved classes are recorded under. Files written by
// earlier builds of the game carry this name; keeping it makes our files byte for byte the
// same as theirs for the same values.
inline constexpr std::string_view kGameLibrary = "Assembly-CSharp, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";

}  // namespace Client
