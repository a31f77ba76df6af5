/*
 * Carries the running game into a save record and back again, with the checks that stand between a
 * file and the game. Saving goes from WriteSaveGame through CaptureSave to the file writer.
 * Loading goes through ReadSaveGame, which parses the bytes and calls CheckSave, then ApplySave,
 * then EnterSavedMap. That order matters: ApplySave cannot report failure and uses the saved party
 * size and hero numbers as they are, and EnterSavedMap reads the leader's cell that ApplySave put
 * in place. The two directions mirror each other, so a value added to one needs its counterpart in
 * the other.
 */
#include "game/menu/SaveGame.h"

#include <algorithm>

#include "game/audio/Music.h"
#include "game/graphics/Screen.h"
#include "game/state/PartyLimits.h"
#include "platform/Files.h"
#include "platform/System.h"

namespace menu {

namespace {

// Any non-zero value tells the reader a record follows.
constexpr uint32_t kRecordFollows = 1;

// Leaves routeReference and the route's steps untouched: CaptureSave fills them in for a vehicle
// and blanks the route values for a walker.
data::SavedCharacter SavedOf(const field::MapCharacter& c) {
  data::SavedCharacter s;
  s.x = c.x;
  s.y = c.y;
  s.targetX = c.targetX;
  s.targetY = c.targetY;
  s.onScreen = c.onScreen;
  s.eventNumber = c.eventNumber;
  s.oneShot = c.oneShot;
  s.facing = c.facing;
  s.movementType = c.movementType;
  s.command = c.command;
  s.graphic = c.graphic;
  s.reserved = c.reserved;
  s.phase = c.phase;
  s.animCounter = c.animCounter;
  s.animFrame = c.animFrame;
  s.layer = c.layer;
  s.speed = c.speed;
  s.speedCounter = c.speedCounter;
  s.vehicle = c.vehicle;
  s.animType = c.animType;
  s.display = c.display;
  s.cooldown = c.cooldown;
  s.routeLength = c.routeLength;
  s.routePos = c.routePos;
  s.routeMode = c.routeMode;
  s.routeStep = c.routeStep;
  return s;
}

// Values that pick a table entry or a case are kept inside what the game
// knows; a file can say anything.
void LoadCharacter(const data::SavedCharacter& s, field::MapCharacter& c) {
  // A value outside its range becomes the fallback, not the nearest bound, because the
  // neighbouring case would be just as arbitrary. A layer of 7 becomes 1 here, where a clamp would
  // give 2.
  auto within = [](int v, int lo, int hi, int fallback) {
    return v >= lo && v <= hi ? v : fallback;
  };
  // Safe form: loaded values are kept in the ranges the game itself can give.
  // Cells and counters stay in the ranges a map and a page can give, so the
  // field's pixel and timing arithmetic cannot overflow.
  auto cell = [](int v) { return std::clamp(v, -1, 0xFFFF); };
  // A cell may still lie beyond the map's edge after this; only the leader's cell is compared with
  // the map's size, in CheckSave.
  c.x = cell(s.x);
  c.y = cell(s.y);
  c.targetX = cell(s.targetX);
  c.targetY = cell(s.targetY);
  c.onScreen = s.onScreen;
  c.eventNumber = s.eventNumber;
  c.oneShot = within(s.oneShot, -1, 3, -1);
  // Wraps instead of falling back, so each input gives 0 to 3: 6 becomes 2 and -1 becomes 3.
  c.facing = s.facing & 3;
  c.movementType = s.movementType;
  c.command = within(s.command, field::kNoCommand, field::kCommandWait, field::kNoCommand);
  c.graphic = std::clamp(s.graphic, 0, 0xFFFF);
  c.reserved = s.reserved;
  c.phase = within(s.phase, 0, 3, 0);
  c.animCounter = std::clamp(s.animCounter, 0, 0xFFFF);
  c.animFrame = within(s.animFrame, 0, 3, 0);
  c.layer = within(s.layer, 0, 2, 1);
  c.speed = std::clamp(s.speed, 0, 255);
  c.speedCounter = std::clamp(s.speedCounter, 0, 255);
  c.vehicle = within(s.vehicle, field::kOnFoot, field::kAirship, field::kOnFoot);
  c.animType = within(s.animType, field::kAnimWalk, field::kAnimFixedNoFrames, field::kAnimWalk);
  c.display = within(s.display, field::kShown, field::kRemoved, field::kShown);
  c.cooldown = std::clamp(s.cooldown, 0, 255);
  // The saved route values are not copied here. LoadEventCharacter restores them afterwards if the
  // steps were stored too, so a walker ends up without a route.
  c.ClearRoute();
}

// LoadCharacter has to run first, because it clears the route that the last part of this function
// may set.
void LoadEventCharacter(const data::SavedEventCharacter& s, field::EventCharacter& c) {
  LoadCharacter(s.base, c);
  c.resumeIndex = std::max(s.resumeIndex, 0);
  // -1 is accepted as it stands and also replaces a page number outside 0 to kPageCount - 1.
  c.currentPage = s.currentPage >= -1 && s.currentPage < field::kPageCount ? s.currentPage : -1;
  c.pages.raw = s.pages;
  for (int p = 0; p < field::kPageCount; ++p) c.pageRoutes[p] = s.pageRoutes[p];
  // A stored route runs again unless the record says none is running.
  if (s.base.routeReference != 0 && !s.route.empty() && s.base.routeMode != field::kRouteNone) {
    // The length comes from the steps that were loaded, not from the record's routeLength, so the
    // position below is bounded by what is there. With 4 steps a saved position of 9 becomes 4,
    // one past the last step, which is allowed.
    c.route = s.route;
    c.routeLength = static_cast<int>(s.route.size());
    // A mode that is neither running nor one of the repeat modes falls back to running; kRouteNone
    // cannot get here because the condition above excludes it.
    c.routeMode =
        s.base.routeMode == field::kRouteRunning || (s.base.routeMode >= field::kRouteRepeat &&
                                                     s.base.routeMode <= field::kRouteBackAndForth)
            ? s.base.routeMode
            : field::kRouteRunning;
    c.routePos = std::clamp(s.base.routePos, 0, c.routeLength);
    // The step is only ever 1 or -1 after this: 0 or 5 in the file becomes 1.
    c.routeStep = s.base.routeStep == -1 ? -1 : 1;
  }
}

data::SavedMusic SavedMusicOf(uint32_t param1, uint32_t param2, const std::string& name) {
  data::SavedMusic m;
  m.param1 = param1;
  m.param2 = param2;
  // The limit counts bytes: a name of kMaxLineRead bytes or more is cut to kMaxLineRead - 1.
  m.name.text = name.substr(0, data::kMaxLineRead - 1);
  return m;
}

}  // namespace

// Parts that have nothing to give, such as an empty vehicle slot or an absent screen, leave the
// record's defaults in place.
data::SaveData CaptureSave(const SaveWorld& world) {
  const game::GameState& state = world.state;
  field::Field& f = world.field;
  data::SaveData s;
  s.currentMap = f.CurrentMap();
  for (int i = 0; i < field::kVehicleSlots; ++i) {
    const field::VehicleSlot& slot = f.Slot(i);
    s.slots[i].eventNumber = slot.eventNumber;
    s.slots[i].map = slot.map;
    // An empty slot still writes its event number and map, but no character; ApplySave skips such
    // a slot.
    if (!slot.character) continue;
    s.slots[i].characterReference = kRecordFollows;
    const field::EventCharacter& c = *slot.character;
    data::SavedEventCharacter e;
    e.base = SavedOf(c);
    // The reference and the steps are written together or not at all, since LoadEventCharacter
    // asks for both. The length set by SavedOf is replaced so that it agrees with the steps
    // stored.
    if (c.HasRoute() && !c.route.empty()) {
      e.base.routeReference = kRecordFollows;
      e.base.routeLength = static_cast<int32_t>(c.route.size());
      e.route = c.route;
    }
    e.resumeIndex = c.resumeIndex;
    e.currentPage = static_cast<int8_t>(c.currentPage);
    e.pages = c.pages.raw;
    for (int p = 0; p < field::kPageCount; ++p) {
      e.pageRoutes[p] = c.pageRoutes[p];
      // A page route with more than 255 entries keeps its first 255.
      if (e.pageRoutes[p].size() > 255) e.pageRoutes[p].resize(255);
    }
    s.characters[i] = std::move(e);
  }
  s.riding = f.Riding() ? 1 : 0;

  const game::PartyRoster& party = state.party;
  s.walkersShown = f.WalkersShown();
  s.partySize = party.partySize;
  // The loop ends at the walkers listed or at kHeroCount, whichever comes first, so the record's
  // array cannot be overrun.
  for (int i = 0; i < f.WalkersListed() && i < static_cast<int>(data::kHeroCount); ++i)
    s.walkerHeroes[i] = static_cast<uint8_t>(f.WalkerHero(i));
  // Walkers are stored by hero number, not by place in the party. CheckSave therefore finds the
  // leader through walkerHeroes[0].
  for (size_t h = 0; h < data::kHeroCount; ++h) {
    s.walkers[h] = SavedOf(f.HeroWalker(static_cast<int>(h)));
    // A walker's route is not kept.
    s.walkers[h].routeLength = 0;
    s.walkers[h].routePos = 0;
    s.walkers[h].routeMode = field::kRouteNone;
    s.walkers[h].routeStep = 1;
  }

  // Loading does not read this count back; DescribeSaveFile uses it to decide whether there is a
  // leader's level to show.
  s.party.fightingMembers = party.BattleMemberCount();
  s.party.members = party.members;
  for (size_t h = 0; h < data::kHeroCount; ++h) {
    // An empty slot, -1, is stored as the byte 255. ApplySave turns a byte that is not an item
    // number back into -1.
    for (size_t k = 0; k < 5; ++k)
      s.party.equipment[h][k] = static_cast<uint8_t>(party.equipment[h][k]);
    for (size_t m = 0; m < data::kSavedMagicCount; ++m)
      s.party.magicLevels[h][m] = static_cast<uint8_t>(party.magicLevels[h][m]);
  }
  s.party.gold = party.gold;
  s.items = party.items;
  // The gold is written twice, here and in the party block above; ApplySave takes this one.
  s.gold = party.gold;
  // Eight flags share a byte, lowest bit first: flag 13 is bit 5 of byte 1, so it adds 32 there.
  for (size_t n = 0; n < game::kFlagCount; ++n)
    if (state.flags[n]) s.flags[n / 8] = static_cast<uint8_t>(s.flags[n / 8] | (1u << (n % 8)));

  // Play can change the system music, so the live table is taken when there is one; the project's
  // entries stand in without a Music.
  const auto& table = world.music ? world.music->SystemMusic() : world.data.project.musicEntries;
  for (size_t i = 0; i < data::kSystemMusicCount; ++i)
    s.music[i] = SavedMusicOf(table[i].param1, table[i].param2, table[i].name.text);
  if (world.music) {
    const audio::SoundParameters& p = world.music->CurrentMusicParameters();
    s.currentMusic = SavedMusicOf(p.word1, p.word2, world.music->CurrentMusicName());
  } else {
    // Without a Music only the name is known, so both parameters are saved as 0.
    s.currentMusic = SavedMusicOf(0, 0, state.currentMusic);
  }
  for (size_t i = 0; i < 3; ++i)
    s.transitionEffects[i] = static_cast<uint32_t>(state.transitionEffects[i]);
  if (world.screen) {
    const graphics::Tint& t = world.screen->ScreenTint;
    s.tint = {t.red, t.green, t.blue, t.grey};
    const platform::Palette& palette =
        world.pictureSavedPalette ? *world.pictureSavedPalette : world.screen->ShownPalette;
    // Each colour takes four bytes, in the order red, green, blue, flags: colour 5 fills bytes 20
    // to 23. ApplySave reads the same layout.
    for (size_t i = 0; i < palette.size(); ++i) {
      s.palette[4 * i] = palette[i].r;
      s.palette[4 * i + 1] = palette[i].g;
      s.palette[4 * i + 2] = palette[i].b;
      s.palette[4 * i + 3] = palette[i].flags;
    }
  }
  s.townList = state.places.townList;
  s.teleportLock = state.places.teleportLock;
  s.returnTown = state.places.returnTown;
  s.movementLock = state.movementLock;
  return s;
}

// Each text is worded to complete the log line in LoadGameDialog, after "cannot be loaded: ".
const char* SaveProblemText(SaveProblem problem) {
  switch (problem) {
    case SaveProblem::None:
      return "no problem";
    case SaveProblem::Short:
      return "the file ends inside the save";
    case SaveProblem::NoSuchMap:
      return "its map is not a map of this game";
    case SaveProblem::PartySize:
      return "its party size is not 0 to 8";
    case SaveProblem::HeroNumber:
      return "a hero number is not 0 to 7";
    case SaveProblem::NoRiddenVehicle:
      return "the party rides, but no vehicle is in slot 0";
    case SaveProblem::LeaderOutside:
      return "the party stands outside its map";
  }
  // Reached only by a number that is no enumerator. The switch has no default, so a compiler can
  // warn when a new problem is added without a text.
  return "unknown problem";
}

// Reports the first problem it meets. The order is needed: the map's record gives the size for the
// last test, and the party size and hero numbers must be known good before they pick the leader's
// walker.
SaveProblem CheckSave(const data::SaveData& save, const game::GameData& data) {
  const int map = save.currentMap;
  // The range is tested before the cast, as -1 would otherwise turn into a huge unsigned map
  // number.
  if (map < 0 || map >= static_cast<int>(data::kMapCount) ||
      !data.project.MapExists(static_cast<uint32_t>(map)))
    return SaveProblem::NoSuchMap;
  const data::MapRecord& record = data.project.Map(static_cast<uint32_t>(map));
  // An area has a record like a map but cannot be entered, so it counts as no map.
  if (record.IsArea()) return SaveProblem::NoSuchMap;
  if (save.partySize < 0 || save.partySize > static_cast<int>(data::kHeroCount))
    return SaveProblem::PartySize;
  // Only the first partySize entries are looked at; what lies behind them is not used on loading.
  for (int i = 0; i < save.partySize; ++i)
    if (save.walkerHeroes[static_cast<size_t>(i)] > 7) return SaveProblem::HeroNumber;
  // Every record names the hero it belongs to; the magic, equipment and
  // walker of that hero are found by it.
  for (const data::Battler& m : save.party.members)
    if (m.heroNumber < 0 || m.heroNumber > 7) return SaveProblem::HeroNumber;
  const data::SavedCharacter* leader = nullptr;
  // The party stands where its vehicle stands while riding, so slot 0's character is judged in
  // place of a walker.
  if (save.riding != 0) {
    if (!save.characters[0]) return SaveProblem::NoRiddenVehicle;
    leader = &save.characters[0]->base;
  } else {
    // With 3 as the first listed hero this is walkers[3]; an empty party is judged by hero 0's
    // walker.
    leader = &save.walkers[save.partySize > 0 ? save.walkerHeroes[0] : 0];
  }
  // The last valid cell is one less than the size: a map 20 wide takes x from 0 to 19.
  if (leader->x < 0 || leader->y < 0 || leader->x >= record.width || leader->y >= record.height)
    return SaveProblem::LeaderOutside;
  return SaveProblem::None;
}

// The saved map number is not used here; EnterSavedMap takes it afterwards.
void ApplySave(const data::SaveData& save, SaveWorld& world) {
  game::GameState& state = world.state;
  field::Field& f = world.field;
  f.ClearForLoad();

  // The vehicles stay packed at the front of the slots, in their order; a
  // slot without a character carries nothing and is dropped.
  int next = 0;
  // Characters in saved slots 0 and 2 land in field slots 0 and 1. Field slot 0 can thus hold a
  // vehicle from a later saved slot, which is why the riding test further down asks the save and
  // not the field.
  for (size_t i = 0; i < data::kSaveVehicleSlots; ++i) {
    if (!save.characters[i]) continue;
    field::VehicleSlot& slot = f.Slot(next++);
    slot.eventNumber = save.slots[i].eventNumber;
    slot.map = save.slots[i].map;
    slot.character = std::make_unique<field::EventCharacter>();
    LoadEventCharacter(*save.characters[i], *slot.character);
  }
  for (size_t h = 0; h < data::kHeroCount; ++h)
    LoadCharacter(save.walkers[h], f.HeroWalker(static_cast<int>(h)));

  game::PartyRoster& party = state.party;
  party.partySize = save.partySize;
  // Places behind the party's size become 0, so nothing of the previous party's order remains. The
  // span below trusts partySize, which CheckSave has bounded.
  party.order.fill(0);
  for (int i = 0; i < save.partySize; ++i)
    party.order[i] = save.walkerHeroes[static_cast<size_t>(i)];
  f.SetWalkerList(std::span(party.order.data(), static_cast<size_t>(party.partySize)));
  // Riding counts only for the vehicle that was in slot 0.
  f.SetRiding(save.riding != 0 && save.characters[0]);

  party.members = save.party.members;
  for (size_t h = 0; h < data::kHeroCount; ++h) {
    for (size_t k = 0; k < 5; ++k) {
      const uint8_t item = save.party.equipment[h][k];
      party.equipment[h][k] = item < data::kItemCount ? static_cast<int8_t>(item) : int8_t{-1};
    }
    // The project's level wins except in one case: loaded 1 with project 5 gives 5, loaded 0 with
    // project 5 gives 5, but loaded 1 with project 0 stays 1.
    const data::HeroRecord& hero = world.data.project.heroes[h];
    for (size_t m = 0; m < data::kSavedMagicCount; ++m)
      party.magicLevels[h][m] =
          static_cast<int8_t>(MergedMagicLevel(save.party.magicLevels[h][m], hero.magicLevels[m]));
  }
  party.items = save.items;
  party.gold = save.gold;
  // Must come after members, items and gold are all in place, since it works on the finished
  // roster.
  game::ClampPartyValues(party, world.data.project.itemCap);
  for (size_t n = 0; n < game::kFlagCount; ++n) state.flags[n] = data::SavedFlag(save, n);

  if (world.music) {
    // The table is copied, changed and handed back whole, so anything an entry holds besides these
    // three values stays as it was.
    std::array<data::SystemMusicEntry, data::kSystemMusicCount> table = world.music->SystemMusic();
    for (size_t i = 0; i < table.size(); ++i) {
      table[i].param1 = save.music[i].param1;
      table[i].param2 = save.music[i].param2;
      table[i].name.text = save.music[i].name.text;
    }
    world.music->SetSystemMusic(table);
    world.music->SetCurrentMusicName(save.currentMusic.name.text);
    world.music->SetCurrentMusicParameters({save.currentMusic.param1, save.currentMusic.param2});
  }
  // Set even without a Music, because CaptureSave falls back on this name in that case.
  state.currentMusic = save.currentMusic.name.text;
  for (size_t i = 0; i < 3; ++i)
    state.transitionEffects[i] = static_cast<int>(save.transitionEffects[i]);
  if (world.screen) {
    world.screen->ScreenTint = {save.tint[0], save.tint[1], save.tint[2], save.tint[3]};
    platform::Palette& shown = world.screen->ShownPalette;
    for (size_t i = 0; i < shown.size(); ++i)
      shown[i] = {save.palette[4 * i], save.palette[4 * i + 1], save.palette[4 * i + 2],
                  save.palette[4 * i + 3]};
  }
  state.places.townList = save.townList;
  state.places.teleportLock = save.teleportLock;
  state.places.returnTown = save.returnTown;
  state.movementLock = save.movementLock;
  state.pagesDirty = true;
}

bool EnterSavedMap(const data::SaveData& save, field::Field& field) {
  const field::MapCharacter& leader = field.PlayerCharacter();
  // The cell is copied out first: leader refers to a character inside the field, which the next
  // two calls are free to change.
  const int x = leader.x, y = leader.y;
  // CheckSave accepts no negative map, so -2 differs from the map about to be entered even if the
  // party was already on it.
  field.SetCurrentMap(-2);
  return field.EnterMap(save.currentMap, x, y);
}

// Works from the end of the name: "a.sav.tmpAb12x9" gives up "Ab12x9", then ".tmp", and what is
// left must end in ".sav".
bool IsSaveLeftover(std::string_view name) {
  // "NAME.sav" as the player named it (any case, as the dialogs list it),
  // then the writer's ".tmp" and six letters or digits.
  constexpr std::string_view kSave = ".sav", kTemp = ".tmp";
  constexpr size_t kUnique = 6;
  // The three parts take 14 characters, so a name needs at least 15, one of them before ".sav".
  // The test also keeps the cuts below inside the string.
  if (name.size() <= kSave.size() + kTemp.size() + kUnique) return false;
  const std::string_view unique = name.substr(name.size() - kUnique);
  // The ranges are spelled out because isalnum depends on the locale and is undefined for negative
  // char values.
  if (!std::all_of(unique.begin(), unique.end(), [](char ch) {
        return (ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z');
      }))
    return false;
  name.remove_suffix(kUnique);
  if (!name.ends_with(kTemp)) return false;
  name.remove_suffix(kTemp.size());
  const std::string_view ext = name.substr(name.size() - kSave.size());
  // Only the name's letters are lowered, as kSave is lower case already; ".tmp" was compared
  // exactly.
  return std::equal(ext.begin(), ext.end(), kSave.begin(), kSave.end(),
                    [](char a, char b) { return (a >= 'A' && a <= 'Z' ? a - 'A' + 'a' : a) == b; });
}

void RemoveSaveLeftovers(const std::string& folder) {
  // The pattern is only a first sieve: its question marks also match names such as
  // "a.sav.tmp-old-1", which IsSaveLeftover turns down.
  for (const std::string& name : platform::ListFolder(folder, "*.sav.tmp??????")) {
    if (!IsSaveLeftover(name)) continue;
    const std::optional<std::string> path = platform::ResolveInFolder(folder, name);
    // The name found on disk must be a leftover itself, not a sibling that
    // differs only in case.
    if (path && IsSaveLeftover(platform::FileNameOf(*path))) platform::RemoveFile(*path);
  }
}

bool WriteSaveGame(const std::string& path, const SaveWorld& world) {
  RemoveSaveLeftovers(platform::ParentFolder(path));
  // The record is captured and encoded in full before the writer is called.
  return platform::WriteWholeFile(path, data::WriteSaveFile(CaptureSave(world)));
}

std::optional<data::SaveData> ReadSaveGame(const std::string& path, const game::GameData& data,
                                           LoadFailure* failure, SaveProblem* problem) {
  // Both out pointers are optional; DescribeSaveFile passes neither.
  auto fail = [&](LoadFailure why, SaveProblem p) {
    if (failure) *failure = why;
    if (problem) *problem = p;
    return std::nullopt;
  };
  const std::optional<data::Bytes> bytes = platform::ReadWholeFile(path, data::kMaxSaveFileSize);
  // The problem is None here, so a caller must look at the failure first, or SaveProblemText would
  // answer "no problem".
  if (!bytes) return fail(LoadFailure::CannotOpen, SaveProblem::None);
  data::SaveData save;
  // Whatever the parser objects to is reported as Short.
  if (!data::ReadSaveFile(*bytes, save).ok()) return fail(LoadFailure::Refused, SaveProblem::Short);
  if (const SaveProblem p = CheckSave(save, data); p != SaveProblem::None)
    return fail(LoadFailure::Refused, p);
  // Success overwrites both results too, so nothing from an earlier call lingers in them.
  if (failure) *failure = LoadFailure::None;
  if (problem) *problem = SaveProblem::None;
  return save;
}

}  // namespace menu
