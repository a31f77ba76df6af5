/*
 * Builds the status window's contents as pairs of panel field and text, without touching a window
 * itself. PartyMenu::OpenStatusWindow calls StatusWindowTexts and puts each pair into the window
 * it has opened. Labels come from the game's system texts or from fixed ones, numbers from the
 * member's record, and equipment from the roster's table for that hero.
 */
#include "game/menu/StatusTexts.h"

#include <algorithm>

#include "game/battle/Format.h"
#include "game/menu/MenuTexts.h"

namespace menu {

namespace {

constexpr int kTopLevel = 100;
constexpr size_t kSlotNames = 10;  // [10] .. [14]
// Takes the place of the status name once a member has no HP left.
constexpr size_t kDownName = 26;
constexpr size_t kStatusNames = 20;  // [20 + status kind]

// Fields of the status panel.
constexpr int kName = 21, kLevel = 22, kStatus = 44;
constexpr int kHpLabel = 13, kHp = 6, kHpSlash = 16, kMaxHp = 18;
constexpr int kMpLabel = 14, kMp = 7, kMpSlash = 17, kMaxMp = 19;
// These arrays are matched by position with labels and values in StatusWindowTexts: index 1 puts
// the next-level label in field 48 and its value in field 49. Reorder all four together.
constexpr int kLeftLabels[] = {11, 48, 50, 24, 25, 26};
constexpr int kLeftValues[] = {12, 49, 51, 27, 28, 29};
constexpr int kGoldLabel = 30, kGold = 31;
constexpr int kSlotLabels[] = {32, 45, 33, 34, 35};
constexpr int kSlotItems[] = {36, 46, 37, 38, 39};

std::string Number(long long v) { return battle::Format("%lld", v); }

}  // namespace

std::string NextLevelText(const data::Battler& member) {
  if (member.level >= kTopLevel) return "-----";
  const long long level = member.level;
  // Level 5 with 180 experience gives 250 - 180 = 70. The product is formed in long long.
  return Number(std::max(0LL, level * level * 10 - member.experience));
}

std::vector<PanelText> StatusWindowTexts(const game::PartyRoster& party, const game::GameData& data,
                                         int member) {
  std::vector<PanelText> out;
  // The member is a place in the party's list, not a hero number. A bad one gives no texts, so the
  // window stays without them.
  if (member < 0 || member >= static_cast<int>(data::kHeroCount)) return out;
  const data::Battler& m = party.members[static_cast<size_t>(member)];
  const data::SystemText& texts = data.texts;
  out.push_back({kName, m.name.Str()});
  out.push_back({kLevel, battle::Format("Level %d", m.level)});
  // Having no HP outranks whatever status the member has.
  const size_t statusText =
      m.hp <= 0 ? kDownName : kStatusNames + static_cast<size_t>(m.StatusKind());
  out.push_back({kStatus, std::string(texts.Get(statusText))});
  out.push_back({kHpLabel, texts::kHpLabel});
  out.push_back({kHp, Number(m.hp)});
  out.push_back({kHpSlash, "/"});
  out.push_back({kMaxHp, Number(m.maxHp)});
  out.push_back({kMpLabel, texts::kMpLabel});
  out.push_back({kMp, Number(m.mp)});
  out.push_back({kMpSlash, "/"});
  out.push_back({kMaxMp, Number(m.maxMp)});

  const char* labels[] = {texts::kExperience,   texts::kToNextLevel,  texts::kAttackLabel,
                          texts::kDefenceLabel, texts::kAgilityLabel, texts::kIntelligenceLabel};
  const std::string values[] = {Number(m.experience), NextLevelText(m),  Number(m.attack),
                                Number(m.defence),    Number(m.agility), Number(m.intelligence)};
  for (size_t i = 0; i < 6; ++i) {
    out.push_back({kLeftLabels[i], labels[i]});
    out.push_back({kLeftValues[i], values[i]});
  }
  out.push_back({kGoldLabel, data.project.currency.Str() + ":"});
  out.push_back({kGold, Number(party.gold)});

  // Equipment is kept by hero number while members are kept by place, hence the change of index;
  // the mask holds it within 0 to 7.
  const auto& equipment = party.equipment[static_cast<size_t>(m.heroNumber & 7)];
  for (size_t s = 0; s < 5; ++s) {
    out.push_back({kSlotLabels[s], std::string(texts.Get(kSlotNames + s)) + ":"});
    const int item = equipment[s];
    // An empty slot, -1, fails the range test and shows dashes.
    out.push_back({kSlotItems[s], item >= 0 && item < static_cast<int>(data::kItemCount)
                                      ? data.databases.Item(item).name.Str()
                                      : std::string("---")});
  }
  return out;
}

}  // namespace menu
