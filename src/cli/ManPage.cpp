/*
 * Builds the manual page as one roff string. The usage text passes line by line through Synopsis
 * and RoffLine, which escape it; the other sections are fixed text with their roff escapes already
 * written in.
 */
#include "cli/ManPage.h"

#include <sstream>

namespace Client {
namespace {

// One line of text as roff shows it: backslashes and dashes escaped, and a line that would
// start with a control character ('.' or '\'') guarded by a zero-width character.
std::string RoffLine(const std::string& line) {
  std::string out;
  // The guard looks at the first character of the text as given. A leading backslash needs none,
  // as the loop turns it into an escape.
  if (!line.empty() && (line[0] == '.' || line[0] == '\'')) out = "\\&";
  for (const char c : line) {
    if (c == '\\')
      out += "\\e";
    else if (c == '-')
      out += "\\-";
    else
      out += c;
  }
  return out;
}

// The usage text without its "usage:" heading, each line as it stands (no filling).
std::string Synopsis(const std::string& usage) {
  std::istringstream in(usage);
  std::string line, out;
  // Only the very first line can be the heading; a later line that starts with "usage:" is kept.
  bool first = true;
  while (std::getline(in, line)) {
    if (first && line.rfind("usage:", 0) == 0) {
      first = false;
      continue;
    }
    first = false;
    // Two leading spaces go before the escaping, so the guard sees the character that will really
    // start the line. "  floodtower --help" becomes "floodtower \-\-help", and a continuation line
    // indented by 13 spaces keeps 11, which holds it under its command.
    out += RoffLine(line.rfind("  ", 0) == 0 ? line.substr(2) : line) + "\n";
  }
  return out;
}

}  // namespace

// The synopsis stands between .nf and .fi, which switch line filling off and on again; without
// them roff would run the usage lines together. The fixed text does not go through RoffLine, so
// new sentences need their own escapes, and a line of prose must not begin with a dot or an
// apostrophe.
std::string ManPage(const std::string& usage, const std::string& version) {
  std::ostringstream m;
  // The version is escaped like the usage text, so "1.2-3" is written as "1.2\-3".
  m << ".TH FLOODTOWER 6 \"\" \"floodtower " << RoffLine(version) << "\" \"Games\"\n"
    << ".SH NAME\n"
    << "floodtower \\- a 3D tower race against rising water\n"
    << ".SH SYNOPSIS\n"
    << ".nf\n"
    << Synopsis(usage) << ".fi\n"
    << ".SH DESCRIPTION\n"
    << "Collect blocks, carry them as a stack under your feet, spend them to climb stair bridges\n"
    << "and ledges, knock blocks off your rivals and beat the rising water to the crown.\n"
    << ".PP\n"
    << "Without arguments the game opens a window. Steer by pressing on the game area and\n"
    << "dragging, with WASD or the arrow keys, or with a gamepad's left stick. Escape closes the\n"
    << "open popup and, during a race, opens the pause menu. F11 or Alt+Enter toggles fullscreen.\n"
    << ".PP\n"
    << "The headless modes play without a window: the bot plays matches, prints their outcome\n"
    << "and can append a report line per match; they are silent and keep no save unless\n"
    << ".B \\-\\-data\\-dir\n"
    << "names a folder.\n"
    << ".SH FILES\n"
    << ".TP\n"
    << ".I ~/.local/share/Kestrum/Floodtower/\n"
    << "The per-user data folder: the save file, \\fIsettings.json\\fR (the sound switches and\n"
    << "the colour-blind palette), \\fIfloodtower.log\\fR and \\fIanalytics.log\\fR.\n"
    << ".TP\n"
    << ".I <prefix>/share/floodtower/assets/\n"
    << "The levels and the game's configuration, found relative to the program.\n"
    << ".SH ENVIRONMENT\n"
    << ".TP\n"
    << ".B XDG_DATA_HOME\n"
    << "Where the per-user data folder lives instead of \\fI~/.local/share\\fR.\n"
    << ".TP\n"
    << ".B FLOODTOWER_FONT\n"
    << "A .ttf file to draw text with (as \\fB\\-\\-font\\fR).\n"
    << ".SH EXIT STATUS\n"
    << "0 when the game or the command ran to its end; not 0 when it failed, 2 among them for a\n"
    << "wrong command line or a broken level file.\n";
  return m.str();
}

}  // namespace Client
