// The demo game in the built player: headless runs that talk to its people,
// answer a choice, run a script-walked character, rest at the inn and shop in
// the harbour town, judged by their state dumps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/PlayerRun.h"

namespace {

const std::string kDemo = std::string(KIVORA_BINARY_DIR) + "/demo-game";
// The title picture waits for a key, then the title menu for its choice, then
// the two pictures of the game's opening.
const std::string kNewGame = "8000 key Enter\n9500 key Enter\n9600 key Enter\n9672 key Enter\n";

int64_t Int(const platform::Json& j, const char* key) {
  const platform::Json* v = j.Find(key);
  return v && v->AsInt() ? *v->AsInt() : -999;
}

std::vector<std::string> Strings(const platform::Json& j, const char* key) {
  std::vector<std::string> out;
  if (const platform::Json* a = j.Find(key); a && a->AsArray()) {
    for (const platform::Json& e : *a->AsArray())
      if (e.AsString()) out.push_back(*e.AsString());
  }
  return out;
}

int PageOf(const platform::Json& s, int event) {
  if (const platform::Json* a = s.Find("events"); a && a->AsArray()) {
    for (const platform::Json& e : *a->AsArray())
      if (Int(e, "number") == event) return static_cast<int>(Int(e, "page"));
  }
  return -1;
}

e2e::PlayerResult Play(const std::string& script, int untilMs) {
  return e2e::RunPlayer(kDemo, {"--until", std::to_string(untilMs), "--seed", "3"},
                        kNewGame + script);
}

TEST(DemoEvents, AChoiceSetsTheStoryFlagAndTurnsTwoVillagersPages) {
  // Up to the villager by the square, talk, take the first choice, talk again.
  e2e::PlayerResult r = Play(
      "11000 down Up\n11500 up Up\n12000 down Left\n12600 up Left\n"
      "13500 key Enter\n14500 key Enter\n15700 key Enter\n16500 key Enter\n17500 key Enter\n",
      19000);
  ASSERT_EQ(r.exitStatus, 0) << r.stderrText;
  const platform::Json& s = r.state;
  EXPECT_EQ(Strings(s, "messages"),
            (std::vector<std::string>{"ようこそ、はじまりの村へ！アレンさん、たびの ひとですね。",
                                      "うちの ネコが いなくなったの。",
                                      "ありがとう！３人なら きっと みつかるわ。",
                                      "ネコは みなとまちの ほうへ いったらしいの。"}));
  EXPECT_EQ(Strings(s, "choices"), (std::vector<std::string>{"さがしてあげる", "いそがしい"}));
  ASSERT_TRUE(s.Find("flags"));
  EXPECT_EQ(s.Find("flags")->Dump(0), "[1]");
  EXPECT_EQ(PageOf(s, 10), 1);
  EXPECT_EQ(PageOf(s, 11), 1);
}

TEST(DemoEvents, TheBoysLapResumesHisScript) {
  e2e::PlayerResult r = Play(
      "11000 down Down\n11150 up Down\n11500 down Left\n11520 up Left\n11700 down Down\n"
      "11720 up Down\n12000 key Enter\n13000 key Enter\n20000 key Enter\n21000 key Enter\n",
      23000);
  ASSERT_EQ(r.exitStatus, 0) << r.stderrText;
  const platform::Json& s = r.state;
  EXPECT_EQ(Strings(s, "messages"),
            (std::vector<std::string>{"みてて！ ひとまわり してくるよ！",
                                      "はやいでしょ！ おこづかいを あげる。",
                                      "ゴールドを 5 もらった！ いまは 125ゴールド。"}));
  EXPECT_EQ(Int(s, "gold"), 125);
}

TEST(DemoEvents, ANightAtTheInn) {
  e2e::PlayerResult r = Play(
      "11000 down Down\n12150 up Down\n13000 down Right\n14500 up Right\n15500 down Up\n"
      "15510 up Up\n16000 key Enter\n17000 key Enter\n24000 key Enter\n",
      26000);
  ASSERT_EQ(r.exitStatus, 0) << r.stderrText;
  const platform::Json& s = r.state;
  EXPECT_EQ(Int(s, "gold"), 110);
  EXPECT_EQ(Strings(s, "messages"),
            (std::vector<std::string>{"やどやへ ようこそ。（一泊10ゴールド）",
                                      "おはようございます。よい たびを！"}));
  // The inn's jingle played, and the village's music came back.
  const std::vector<std::string> music = Strings(s, "music_log");
  ASSERT_GE(music.size(), 3u);
  EXPECT_EQ(music[music.size() - 2], "REST.mid");
  EXPECT_EQ(music.back(), "WALK.mid");
  EXPECT_EQ(Int(s, "screen_state"), 0);
}

TEST(DemoEvents, ThroughTheWorldToTheHarbourTownsShop) {
  // Out of the village's south gate, along the world's road, into the town,
  // up to the counter; buy the first of the clerk's goods.
  e2e::PlayerResult r = Play(
      "11000 down Down\n12400 up Down\n14000 down Right\n16350 up Right\n17500 down Up\n"
      "17600 up Up\n20500 down Up\n21000 up Up\n21500 down Right\n22000 up Right\n"
      "23000 down Up\n23020 up Up\n23500 key Enter\n25000 key Enter\n26000 key Enter\n"
      "27500 key Down\n27600 key Down\n27700 key Enter\n",
      30000);
  ASSERT_EQ(r.exitStatus, 0) << r.stderrText;
  const platform::Json& s = r.state;
  EXPECT_EQ(Int(s, "map"), 2);
  EXPECT_EQ(Int(s, "gold"), 112);
  ASSERT_TRUE(s.Find("items"));
  EXPECT_EQ(Int(*s.Find("items"), "0"), 4);
  const std::vector<std::string> messages = Strings(s, "messages");
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages.front(), "いらっしゃいませ！ なにを おもとめですか？");
  EXPECT_EQ(messages.back(), "まいど ありがとう ございます。");
}

}  // namespace
