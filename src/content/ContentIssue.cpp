/*
 * Joins strings into the paths and lines of content messages: JsonPathIndex("$.stages", 2) gives
 * "$.stages[2]", and JsonPathField appends ".length" to such a path.
 */
#include "content/ContentIssue.h"

namespace Client {

std::string FormatContentIssue(const std::string& file, const ContentIssue& issue) {
  return file + ": " + issue.path + ": " + issue.message;
}

std::string JsonPathField(const std::string& parent, const std::string& key) { return parent + "." + key; }

std::string JsonPathIndex(const std::string& parent, size_t index) {
  return parent + "[" + std::to_string(index) + "]";
}

}  // namespace Client
