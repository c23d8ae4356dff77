/*
 * Gathers the content files named on the command line, runs the content checker over them and
 * turns its issues into messages and an exit code. Bad paths do not stop the check of files
 * already gathered, but they do make the result 2.
 */
#include "cli/LevelsCheckCommand.h"

#include <filesystem>
#include <iostream>
#include <system_error>

#include "content/ContentCatalog.h"
#include "content/ContentCheck.h"

namespace Client {
namespace {

namespace fs = std::filesystem;

// The files to check: each PATH as given, a folder by its .json files; none given means
// the shipped levels and configuration assets. False (with a message) for a bad PATH.
bool CollectFiles(const std::vector<std::string>& args, std::vector<std::string>& files, std::ostream& err) {
  // With no words the shipped levels come first, then the configuration files; finding neither is
  // an error, so an empty installation does not pass.
  if (args.empty()) {
    files = ContentCatalog::ShippedLevelFiles();
    for (const std::string& f : ContentCatalog::JsonFilesIn(ContentCatalog::ConfigDir())) files.push_back(f);
    if (files.empty()) {
      err << "floodtower: no content found in " << ContentCatalog::AssetsDir() << "\n";
      return false;
    }
    return true;
  }
  bool ok = true;
  for (const std::string& a : args) {
    if (!a.empty() && a[0] == '-') {
      err << "floodtower: levels check takes file or folder names, not the option " << a << "\n";
      return false;
    }
    std::error_code ec;
    // The error_code overloads keep an unreadable path from throwing; it counts as missing
    // instead. The $ in the messages stands where a json path would, for the file as a whole.
    if (fs::is_directory(a, ec)) {
      const auto inside = ContentCatalog::JsonFilesIn(a);
      if (inside.empty()) {
        err << a << ": $: the folder holds no .json files\n";
        ok = false;
      }
      files.insert(files.end(), inside.begin(), inside.end());
    } else if (fs::exists(a, ec)) {
      files.push_back(a);
    } else {
      err << a << ": $: no such file or folder\n";
      ok = false;
    }
  }
  return ok;
}

}  // namespace

int RunLevelsCheck(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::vector<std::string> files;
  const bool pathsOk = CollectFiles(args, files, err);
  // Gives up only when nothing was gathered. With one good file and one missing path, the good
  // file is still checked.
  if (!pathsOk && files.empty()) return 2;
  int broken = 0, problems = 0;
  for (const FileIssues& result : CheckContentFiles(files)) {
    if (result.issues.empty()) continue;
    ++broken;
    for (const ContentIssue& issue : result.issues) {
      err << FormatContentIssue(result.file, issue) << "\n";
      ++problems;
    }
  }
  // A missing path alone also lands here, so the line can read "3 files checked, 0 broken (0
  // problems)" with result 2.
  if (broken > 0 || !pathsOk) {
    out << files.size() << " files checked, " << broken << " broken (" << problems << " problems)\n";
    return 2;
  }
  out << files.size() << " files checked, all good\n";
  return 0;
}

int RunLevelsCheck(const std::vector<std::string>& args) { return RunLevelsCheck(args, std::cout, std::cerr); }

}  // namespace Client
