/*
 * Checks that the man page built from the usage text still shows that text, and that the version
 * agrees wherever it is named. The page is compared after its roff escapes are undone, while a
 * second test looks at the raw escapes.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "cli/CommandLine.h"
#include "cli/ManPage.h"

namespace Client {
// Declared by hand, so the name, namespace and parameters must match the definition or the link
// fails.
const char* GameVersion();
}

namespace {

// What a reader of the page sees of a roff line (the escapes this page uses undone).
std::string Shown(std::string text) {
  const std::pair<const char*, const char*> escapes[] = {{"\\-", "-"}, {"\\e", "\\"}, {"\\&", ""}};
  // Each search goes on behind the replacement, so text is not undone twice: "\ee" becomes "\e"
  // and stays so.
  for (const auto& [from, to] : escapes)
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + std::string(to).size()))
      text.replace(at, std::string(from).size(), to);
  return text;
}

TEST(CliManPageTest, EveryLineOfTheUsageTextAndTheVersionAreOnThePage) {
  const std::string page = Client::ManPage(Client::UsageText(), Client::GameVersion());
  const std::string shown = Shown(page);
  // Searching backwards from position 0 can match only at the very start of the page.
  EXPECT_EQ(page.rfind(".TH FLOODTOWER 6 ", 0), 0u) << "a section 6 page";
  EXPECT_NE(shown.find(std::string("\"floodtower ") + Client::GameVersion() + "\""), std::string::npos);
  std::istringstream usage(Client::UsageText());
  std::string line;
  std::getline(usage, line);  // the "usage:" heading
  while (std::getline(usage, line)) {
    // Drops the two-space indent. Every line after the heading needs at least two characters, as
    // substr throws on a shorter one.
    const std::string expected = line.substr(2) + "\n";
    EXPECT_NE(shown.find("\n" + expected), std::string::npos) << "usage line missing: " << line;
  }
}

TEST(CliManPageTest, RoffControlCharactersInTheTextAreEscaped) {
  const std::string page = Client::ManPage("usage:\n  .SH oops\n  'quote\n  a\\b --x\n", "9.9");
  EXPECT_NE(page.find("\n\\&.SH oops\n"), std::string::npos) << "a line starting with a dot is no request";
  EXPECT_NE(page.find("\n\\&'quote\n"), std::string::npos);
  EXPECT_NE(page.find("\na\\eb \\-\\-x\n"), std::string::npos) << "backslashes and dashes are escaped";
  EXPECT_EQ(page.find("\n.SH oops"), std::string::npos);
}

TEST(CliManPageTest, TheReadmeNamesTheVersionTheGamePrints) {
  std::ifstream readme(FLOODTOWER_SOURCE_DIR "/README.md");
  std::stringstream text;
  text << readme.rdbuf();
  ASSERT_FALSE(text.str().empty());
  EXPECT_NE(text.str().find(std::string("`floodtower ") + Client::GameVersion() + "`"), std::string::npos)
      << "README should say that --version prints \"floodtower " << Client::GameVersion() << "\"";
}

}  // namespace
