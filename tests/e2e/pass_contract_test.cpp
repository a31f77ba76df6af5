// The main loop's pass contract in the built player: on a field where every
// step may meet enemies, a touch event's cell gets no encounter test in the
// pass its script ran in, and a mouse walk goes on across an empty touch
// event and past a villager whose route ends.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <span>
#include <sstream>

#include "game/data/SaveFile.h"
#include "game/graphics/Bitmap.h"
#include "tests/e2e/PlayerRun.h"

namespace {
namespace fs = std::filesystem;

void Write(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The demo with one more map: a walled grass field whose encounter slot of
// one step meets the forest party, with a single tree at (8, 7) under an
// empty touch event, so that the only cell where enemies could be met is
// the touch event's; and a villager at (12, 5) who walks one step down and
// stops. The game starts at (3, 7).
std::string BuildFixture() {
  const std::string work = e2e::MakeTempFolder("pass-contract");
  const fs::path source = fs::path(work) / "source";
  fs::copy(fs::path(KIVORA_SOURCE_DIR) / "demo", source, fs::copy_options::recursive);
  std::istringstream in(ReadText(source / "game.txt"));
  std::ostringstream game;
  std::string line;
  while (std::getline(in, line))
    game << (line.rfind("start ", 0) == 0 ? "start 6 3 7" : line) << "\n";
  Write(source / "game.txt", game.str());
  std::string rows;
  for (int y = 0; y < 15; ++y) {
    std::string row = y == 0 || y == 14 ? std::string(30, 'W') : "W" + std::string(28, '.') + "W";
    if (y == 7) row[8] = 'T';
    rows += row;
    rows += "\n";
  }
  Write(source / "maps/006.txt",
        "name \"くさはら\"\nkind bounded\nsize 30 15\n"
        "tileset 0 \"field\"\ntileset 1 \"town\"\ntileset 2 \"inner\"\ntileset 3 \"extra\"\n"
        "encounter 4 1\n"
        "legend . 0\nlegend T 4\nlegend W 256\ntiles\n" +
            rows + "place 40 8 7\nplace 41 12 5\n");
  Write(source / "events/e00040.txt",
        "page 0\n  trigger touch\n  graphic 8 facing right\n  layer below\n"
        "  display hidden\n  commands\n    end\n");
  Write(source / "events/e00041.txt",
        "page 0\n  trigger action\n  graphic 1 facing down\n  layer same\n"
        "  movement stand\n  speed 4\n  route 2 28\n  commands\n    end\n");
  const std::string folder = work + "/game";
  EXPECT_EQ(e2e::RunProgram({KIVORA_PACK, source.string(), folder}), 0) << "packing the fixture";
  return folder;
}

// The demo with one more event placed in the village at (15, 12): an
// automatic one with these commands, which runs as the game starts (or one
// of another trigger).
std::string DemoWithStartEvent(const std::string& tag, const std::string& commands,
                               const std::string& trigger = "auto") {
  const std::string work = e2e::MakeTempFolder(tag);
  const fs::path source = fs::path(work) / "source";
  fs::copy(fs::path(KIVORA_SOURCE_DIR) / "demo", source, fs::copy_options::recursive);
  Write(source / "maps/001.txt", ReadText(source / "maps/001.txt") + "place 45 15 12\n");
  // A picture in colours of its own, none of the field's.
  graphics::Bitmap odd;
  odd.width = odd.height = 64;
  odd.colorCount = odd.tableEntries = 256;
  for (int i = 0; i < 256; ++i)
    odd.colors[static_cast<size_t>(i)] = {255, static_cast<uint8_t>(i), 255};
  odd.pixels.assign(64 * 64, 100);
  const platform::Bytes bmp = graphics::WriteBitmap(odd);
  Write(source / "art/ODD.bmp", std::string(bmp.begin(), bmp.end()));
  Write(source / "events/e00045.txt",
        "page 0\n  trigger " + trigger +
            "\n  graphic 1 facing down\n  layer below\n  display hidden\n"
            "  commands\n" +
            commands);
  const std::string game = work + "/game";
  EXPECT_EQ(e2e::RunProgram({KIVORA_PACK, source.string(), game}), 0) << "packing the fixture";
  return game;
}

int Int(const platform::Json& j, const char* key) {
  const platform::Json* v = j.Find(key);
  return v && v->AsInt() ? static_cast<int>(*v->AsInt()) : -999;
}

TEST(PassContract, TouchEventsAndAMouseWalkOnAFieldOfEncounters) {
  const std::string game = BuildFixture();
  // New game; then a drag to the right long enough to turn auto-walk on
  // (more than 20 moves the same way), let go, and watch.
  std::string input =
      "8000 key Enter\n9500 key Enter\n9600 key Enter\n9672 key Enter\n11000 ldown 100 240\n";
  for (int i = 1; i <= 24; ++i) {
    input += std::to_string(11000 + 5 * i) + " move " + std::to_string(100 + 3 * i) + " 240\n";
  }
  input += "11130 lup 172 240\n";
  e2e::PlayerResult r = e2e::RunPlayer(game, {"--seed", "4", "--until", "20000"}, input);
  ASSERT_EQ(r.exitStatus, 0) << r.stderrText;
  const platform::Json& s = r.state;
  ASSERT_EQ(Int(s, "map"), 6) << r.stderrText;
  // The walk went on to the wall, past both events.
  const platform::Json* leader = s.Find("leader");
  ASSERT_NE(leader, nullptr);
  EXPECT_EQ(Int(*leader, "x"), 28);
  EXPECT_EQ(Int(*leader, "y"), 7);
  // The touch event ran once; the villager's route has ended.
  int touchRuns = 0;
  for (const platform::Json& run : *s.Find("event_runs")->AsArray()) {
    if (Int(run, "event") == 40) ++touchRuns;
  }
  EXPECT_EQ(touchRuns, 1);
  for (const platform::Json& e : *s.Find("events")->AsArray()) {
    if (Int(e, "number") == 41) {
      EXPECT_EQ(Int(e, "y"), 6) << "the villager stepped down once";
    }
  }
  // The steps counted up all the way, but the touch event's cell, the only
  // one with enemies, had no encounter test in the pass its script ran.
  const platform::Json* encounters = s.Find("encounters");
  ASSERT_TRUE(encounters && encounters->AsArray());
  EXPECT_TRUE(encounters->AsArray()->empty()) << encounters->Dump();
  EXPECT_GE(Int(s, "encounter_steps"), 20);
}

}  // namespace

namespace {

// The event commands that other subsystems carry out, in the built player: a
// script in the village sets the party's level, poisons it and then leaves
// only the first hero in the party.
TEST(EventCommands, LevelStatusAndPartyReachTheirSubsystems) {
  const std::string game = DemoWithStartEvent(
      "event-commands", "    cmd 0x13 5 5 0\n    cmd 0x16 0 1 0\n    cmd 0x17 1 2 0\n");

  e2e::PlayerResult r =
      e2e::RunPlayer(game, {"--seed", "2", "--until", "12000"},
                     "8000 key Enter\n9500 key Enter\n9600 key Enter\n9672 key Enter\n");
  ASSERT_EQ(r.exitStatus, 0) << r.stderrText;
  const platform::Json* party = r.state.Find("party");
  ASSERT_TRUE(party && party->AsArray()) << r.stderrText;
  ASSERT_EQ(party->AsArray()->size(), 1u) << party->Dump();
  const platform::Json& hero = (*party->AsArray())[0];
  EXPECT_EQ(Int(hero, "hero"), 0);
  EXPECT_EQ(Int(hero, "level"), 5);
  EXPECT_EQ(Int(hero, "exp"), 160) << "(5 - 1)² × 10";
  EXPECT_EQ(Int(hero, "status") & 1, 1) << "poisoned";
}

}  // namespace

namespace {

// Poison on the field in the built player: a script leaves every member
// poisoned with 3 HP; the next step downs them all with the battle message
// of each, and the wiped-out party runs event 99999.
TEST(FieldPoison, AStepDownsThePoisonedPartyAndRunsTheDefeatEvent) {
  const std::string game =
      DemoWithStartEvent("field-poison", "    cmd 0x10 3 3 0\n    cmd 0x16 0 1 0\n");

  e2e::PlayerResult r =
      e2e::RunPlayer(game, {"--seed", "2", "--until", "20000"},
                     "8000 key Enter\n9500 key Enter\n9600 key Enter\n9672 key Enter\n"
                     "11000 down Left\n11100 up Left\n");
  ASSERT_EQ(r.exitStatus, 0) << r.stderrText;
  for (const platform::Json& m : *r.state.Find("party")->AsArray()) {
    EXPECT_EQ(Int(m, "hp"), 0) << m.Dump();
  }
  // Each member's name opens one of the messages.
  std::vector<std::string> shown;
  for (const platform::Json& m : *r.state.Find("messages")->AsArray())
    shown.push_back(*m.AsString());
  for (const char* name : {"アレン", "ミナ", "ゴロウ"}) {
    int found = 0;
    for (const std::string& text : shown) found += text.rfind(name, 0) == 0 ? 1 : 0;
    EXPECT_EQ(found, 1) << name << " in " << r.state.Find("messages")->Dump();
  }
  bool defeat = false;
  for (const platform::Json& run : *r.state.Find("event_runs")->AsArray()) {
    defeat = defeat || Int(run, "event") == 99999;
  }
  EXPECT_TRUE(defeat) << "event 99999 ran";
}

}  // namespace

namespace {

// The save command of a script opens the save dialog; the game it writes
// loads in another run where the party stood.
TEST(EventCommands, TheSaveCommandWritesAGameThatLoads) {
  const std::string game = DemoWithStartEvent("event-save", "    cmd 0x34 0 0 0\n");
  const std::string folder = e2e::MakeTempFolder("event-save-files");
  const std::string path = folder + "/event.sav";
  e2e::PlayerResult first = e2e::RunPlayer(
      game, {"--seed", "3", "--until", "12000"},
      "8000 key Enter\n9000 dialog " + path + "\n9500 key Enter\n9600 key Enter\n9672 key Enter\n");
  ASSERT_EQ(first.exitStatus, 0) << first.stderrText;
  ASSERT_TRUE(fs::exists(path)) << first.stderrText;
  e2e::PlayerResult second =
      e2e::RunPlayer(game, {"--seed", "3", "--until", "12000"},
                     "8000 key Enter\n8500 key Down\n8550 dialog " + path + "\n8600 key Enter\n");
  ASSERT_EQ(second.exitStatus, 0) << second.stderrText;
  EXPECT_TRUE(e2e::MessageBoxTexts(second.state).empty()) << second.stderrText;
  EXPECT_EQ(Int(second.state, "map"), 1);
  EXPECT_EQ(second.state.Find("leader")->Dump(0), first.state.Find("leader")->Dump(0));
  EXPECT_EQ(second.state.Find("party")->Dump(0), first.state.Find("party")->Dump(0));
}

// A save made while a picture on black is up stores the field's palette,
// which the picture put aside, not the picture's colours on the screen: the
// same as a save of the same game without the picture.
TEST(EventCommands, ASaveUnderAPictureOnBlackStoresTheFieldsPalette) {
  const std::string folder = e2e::MakeTempFolder("picture-save-files");
  auto palette = [&](const std::string& tag, const std::string& commands, int screenState) {
    // Stepped on from the start, one step right and one down.
    const std::string game = DemoWithStartEvent(tag, commands, "touch");
    const std::string path = folder + "/" + tag + ".sav";
    e2e::PlayerResult r = e2e::RunPlayer(
        game, {"--seed", "3", "--until", "15000"},
        "8000 key Enter\n9500 key Enter\n9600 key Enter\n9672 key Enter\n11000 down Right\n"
        "11100 up Right\n12000 dialog " +
            path + "\n12000 down Down\n12100 up Down\n13000 dump " + folder + "/" + tag +
            ".json\n");
    EXPECT_EQ(r.exitStatus, 0) << r.stderrText;
    std::ifstream dump(folder + "/" + tag + ".json");
    std::stringstream ss;
    ss << dump.rdbuf();
    EXPECT_EQ(Int(platform::Json::Parse(ss.str()), "screen_state"), screenState) << tag;
    data::SaveData save;
    const std::string bytes = ReadText(path);
    EXPECT_TRUE(data::ReadSaveFile(
                    std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), save)
                    .ok())
        << tag << ": " << r.stderrText;
    return save.palette;
  };
  // The script waits after the save, so that the dump sees the picture.
  const auto field = palette("no-picture", "    cmd 0x34 0 0 0\n    wait 20\n", 0);
  const auto underPicture =
      palette("on-black", "    picture \"ODD.bmp\" 0x44\n    cmd 0x34 0 0 0\n    wait 20\n", 2);
  EXPECT_EQ(underPicture, field);
}

}  // namespace
