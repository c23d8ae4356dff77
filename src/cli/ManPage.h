#pragma once
#include <string>

namespace Client {

// The manual page (roff, section 6) of the game, made from the usage text and the version
// string at build time, so the two cannot drift apart.
std::string ManPage(const std::string& usage, const std::string& version);

}  // namespace Client
