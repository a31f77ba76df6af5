// The demo with a few scenes translated by the translator's tools
// (demo/translations/en.po, built into demo-game-en) plays as the Japanese
// one does: the same opening and the village woman's question, in English,
// with the $ codes filled in; what the catalogue leaves out stays Japanese.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "tests/e2e/PlayerRun.h"

namespace {

const std::string kEnglishDemo = std::string(KIVORA_BINARY_DIR) + "/demo-game-en";

// The recorded playthrough's first lines: the title, the opening and the
// village woman, up to the answer to her question.
std::string OpeningOfThePlaythrough(int untilMs) {
  std::ifstream in(std::string(KIVORA_SOURCE_DIR) + "/tests/e2e/playthrough/playthrough.input");
  std::string line, script;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] < '0' || line[0] > '9') continue;
    if (std::stoi(line) >= untilMs) break;
    if (line.find(" dump ") != std::string::npos || line.find(" screenshot ") != std::string::npos)
      continue;
    script += line + "\n";
  }
  return script;
}

std::vector<std::string> Strings(const platform::Json* list) {
  std::vector<std::string> out;
  if (list && list->AsArray())
    for (const platform::Json& j : *list->AsArray())
      if (j.AsString()) out.push_back(*j.AsString());
  return out;
}

TEST(EnglishDemo, TheVillageWomanAsksInEnglish) {
  const std::string script = OpeningOfThePlaythrough(19000);
  ASSERT_FALSE(script.empty());
  e2e::PlayerResult r = e2e::RunPlayer(kEnglishDemo, {"--seed", "1", "--until", "19000"}, script);
  ASSERT_EQ(r.exitStatus, 0) << r.stderrText;
  const std::vector<std::string> messages = Strings(r.state.Find("messages"));
  const std::vector<std::string> expected = {
      "Welcome to the First Village! Allen, you must be travellers.", "My cat has gone missing.",
      "Thank you! The \xef\xbc\x93 of you will surely find her.",  // $N: a full-width 3
  };
  for (const std::string& e : expected)
    EXPECT_NE(std::find(messages.begin(), messages.end(), e), messages.end()) << e << "\n"
                                                                              << r.state.Dump();
  const std::vector<std::string> choices = Strings(r.state.Find("choices"));
  EXPECT_NE(std::find(choices.begin(), choices.end(), "We will look"), choices.end())
      << r.state.Dump();
  // The heroes carry their English names into the party.
  const platform::Json* party = r.state.Find("party");
  ASSERT_TRUE(party && party->AsArray() && !party->AsArray()->empty());
  const platform::Json* name = party->AsArray()->front().Find("name");
  ASSERT_TRUE(name && name->AsString());
  EXPECT_EQ(*name->AsString(), "Allen");
}

}  // namespace
