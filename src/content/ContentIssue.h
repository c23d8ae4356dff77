#pragma once
#include <string>
#include <vector>

namespace Client {

// One broken rule of a content file: where in the file (a JSON path such as
// "$.stages[2].bridges[0].length") and what is wrong, in words a level designer can act on.
struct ContentIssue {
  std::string path;
  std::string message;
};

using ContentIssues = std::vector<ContentIssue>;

// "FILE: json-path: what is wrong", the form every content message takes.
std::string FormatContentIssue(const std::string& file, const ContentIssue& issue);

// "$.stages" + "[2]" style helpers for building paths.
std::string JsonPathField(const std::string& parent, const std::string& key);
std::string JsonPathIndex(const std::string& parent, size_t index);

}  // namespace Client
