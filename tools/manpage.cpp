// Writes the game's manual page from its usage text and version (see cli/ManPage.h).
//
//   floodtower-manpage FILE
#include <cstdio>
#include <fstream>

#include "cli/CommandLine.h"
#include "cli/ManPage.h"

namespace Client {
const char* GameVersion();
}

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: floodtower-manpage FILE\n", stderr);
    return 2;
  }
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out << Client::ManPage(Client::UsageText(), Client::GameVersion());
  out.flush();
  if (!out) {
    std::fprintf(stderr, "floodtower-manpage: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
