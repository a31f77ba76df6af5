/*
 * Builds each column of the window as a single string with one line feed per member, so rows line
 * up across the text fields. Opening writes the heads and then runs the refresh; later refreshes
 * and marker changes find the window again through its slot and draw nothing when the slot yields
 * none. The refresh also changes the party, because it sets the down bit before any status text is
 * looked up.
 */
#include "game/battle/StatusWindow.h"

#include "game/battle/Format.h"

namespace battle {

namespace {

enum Field : int {
  kMarker = 9,
  kNames = 10,
  kHp = 6,
  kHpSlash = 16,
  kMaxHp = 18,
  kMp = 7,
  kMpSlash = 17,
  kMaxMp = 19,
  kStatus = 8,
  kHeadName = 12,
  kHeadHp = 13,
  kHeadMp = 14,
  kHeadStatus = 15,
};

}  // namespace

void OpenStatusWindow(ui::Toolkit& toolkit, game::PartyRoster& party,
                      const data::SystemText& texts) {
  ui::ToolkitWindow* w =
      toolkit.OpenWindow(ui::kBattleStatusSlot, platform::Rect::FromSize(20, 362, 600, 100));
  if (w == nullptr) return;
  ui::Toolkit::SetFieldText(w, "Name", kHeadName);
  ui::Toolkit::SetFieldText(w, "Hp", kHeadHp);
  ui::Toolkit::SetFieldText(w, "Mp", kHeadMp);
  ui::Toolkit::SetFieldText(w, "Status", kHeadStatus);
  RefreshStatusWindow(toolkit, party, texts);
}

void RefreshStatusWindow(ui::Toolkit& toolkit, game::PartyRoster& party,
                         const data::SystemText& texts) {
  const int members = party.BattleMemberCount();
  // Runs before the window check, so members are marked down even when there is no window to fill.
  // The bit is only set here, not cleared.
  for (int i = 0; i < members; ++i) {
    data::Battler& m = party.members[static_cast<size_t>(i)];
    if (m.hp <= 0) m.status |= data::kStatusDown;
  }
  ui::ToolkitWindow* w = toolkit.SlotWindow(ui::kBattleStatusSlot);
  if (w == nullptr) return;
  std::string names, hp, slash, maxHp, mp, maxMp, status;
  for (int i = 0; i < members; ++i) {
    const data::Battler& m = party.members[static_cast<size_t>(i)];
    names += m.name.Str() + "\n";
    hp += Format("%3d\n", m.hp);
    slash += "/\n";
    maxHp += Format("%d\n", m.maxHp);
    mp += Format("%3d\n", m.mp);
    maxMp += Format("%d\n", m.maxMp);
    // Text 20 stands for no status; down alone is kind 6 and so takes text 26.
    status += std::string(texts.Get(static_cast<size_t>(20 + m.StatusKind()))) + "\n";
  }
  ui::Toolkit::SetFieldText(w, names, kNames);
  ui::Toolkit::SetFieldText(w, hp, kHp);
  ui::Toolkit::SetFieldText(w, slash, kHpSlash);
  ui::Toolkit::SetFieldText(w, maxHp, kMaxHp);
  ui::Toolkit::SetFieldText(w, mp, kMp);
  ui::Toolkit::SetFieldText(w, slash, kMpSlash);
  ui::Toolkit::SetFieldText(w, maxMp, kMaxMp);
  ui::Toolkit::SetFieldText(w, status, kStatus);
}

void SetRowMarker(ui::Toolkit& toolkit, int member, int memberCount) {
  ui::ToolkitWindow* w = toolkit.SlotWindow(ui::kBattleStatusSlot);
  if (w == nullptr) return;
  if (member < 0 || member >= memberCount || member > 3) {
    ui::Toolkit::SetFieldText(w, " ", kMarker);
    return;
  }
  // Member 2 gives two line feeds and then the star, which puts it on the third row.
  ui::Toolkit::SetFieldText(w, std::string(static_cast<size_t>(member), '\n') + "*", kMarker);
}

}  // namespace battle
