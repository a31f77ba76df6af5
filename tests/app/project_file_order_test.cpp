// Which project file a game folder's several "*.rpg" give: the order a
// Windows file system lists names in, not the bytes of the names.
#include <gtest/gtest.h>

#include <string>

#include "game/state/GameDataLoad.h"

namespace {

TEST(ProjectFileOrder, NamesGoInTheOrderWindowsListsThem) {
  struct Case {
    const char* first;
    const char* second;
  };
  // Each pair in the order Windows lists it; by bytes, all but the last two
  // would go the other way.
  const Case cases[] = {
      {"alpha.rpg", "Zeta.rpg"},         // case is not looked at
      {"game.rpg", "_old.rpg"},          // '_' sorts after the upper-case letters
      {"demo.rpg", "Game.rpg"},          //
      {"\x88\xea.rpg", "\x88\x9f.rpg"},  // 一 (U+4E00) before 亜 (U+4E9C)
      {"\x83\xbf.rpg", "\x83\xa0.rpg"},  // α before Β: Greek case is not looked at either
      {"GAME.RPG", "game.rpg"},          // names equal but for case go by their bytes
      {"a.rpg", "b.rpg"},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(game::ListedBeforeOnWindows(c.first, c.second)) << c.first << " " << c.second;
    EXPECT_FALSE(game::ListedBeforeOnWindows(c.second, c.first)) << c.first << " " << c.second;
  }
  EXPECT_FALSE(game::ListedBeforeOnWindows("same.rpg", "same.rpg"));
}

}  // namespace
