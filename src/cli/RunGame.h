#pragma once
#include "cli/CommandLine.h"

namespace Client {

// Starts the game as the command line asks (window, headless, autoplay, screenshot) and
// returns the process exit code.
int RunGame(const CommandLine& cl);

}  // namespace Client
