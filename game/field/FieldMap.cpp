// The current map: entering it, the area map, scroll margins, cells and
// terrain, and the party's place on it.
#include <algorithm>

#include "game/field/Field.h"

namespace field {

// The reference members point into state and data, so both must outlive the Field.
Field::Field(game::GameState& state, const game::GameData& data, FieldServices& services)
    : state_(state),
      party_(state.party),
      services_(services),
      project_(data.project),
      attributes_(data.tileAttributes),
      databases_(data.databases),
      texts_(data.texts),
      gameFolder_(data.gameFolder) {
  // Zero is a real command, up, so an empty queue has to be filled with kNoCommand.
  followerQueue_.fill(kNoCommand);
}

Field::~Field() = default;

// ---- the party -------------------------------------------------------------------

void Field::PlacePartyAtStart() {
  // The clamp keeps a bad party size from running past the order and walker arrays.
  const int size = std::clamp(party_.partySize, 0, static_cast<int>(data::kHeroCount));
  heroMask_ = 0;
  listed_ = 0;
  for (int i = 0; i < size; ++i) {
    const int hero = party_.order[i] & 7;
    MapCharacter& w = walkers_[hero];
    w = MapCharacter{};
    w.PlaceAt(static_cast<int>(project_.startX), static_cast<int>(project_.startY));
    w.graphic = static_cast<int>(project_.heroes[hero].graphic);
    walkerHero_[listed_++] = hero;
    heroMask_ |= static_cast<uint8_t>(1u << hero);
  }
  // A party without members still needs a player character.
  if (listed_ == 0) {
    // listed_ stays 0 here, yet PlayerCharacter reads walkerHero_[0] whatever the count, so that
    // entry must name a placed walker.
    walkers_[0] = MapCharacter{};
    walkers_[0].PlaceAt(static_cast<int>(project_.startX), static_cast<int>(project_.startY));
    walkerHero_[0] = 0;
  }
  shown_ = std::max(listed_, 1);
  followerQueue_.fill(kNoCommand);
}

// Changes only which walkers are listed and in what order; positions stay as they are. Entries
// beyond the number of heroes are dropped.
void Field::SetWalkerList(std::span<const uint8_t> heroes) {
  listed_ = 0;
  heroMask_ = 0;
  for (uint8_t h : heroes) {
    if (listed_ >= static_cast<int>(data::kHeroCount)) break;
    walkerHero_[static_cast<size_t>(listed_++)] = h & 7;
    heroMask_ |= static_cast<uint8_t>(1u << (h & 7));
  }
  if (listed_ == 0) walkerHero_[0] = 0;
  shown_ = riding_ ? 1 : std::max(listed_, 1);
}

void Field::ClearForLoad() {
  // The grid holds plain pointers to characters, so it is emptied before their owners are
  // destroyed.
  grid_.Clear();
  events_.clear();
  for (VehicleSlot& s : slots_) s = VehicleSlot{};
  ++eventsGeneration_;
  for (MapCharacter& w : walkers_) w = MapCharacter{};
  walkerHero_.fill(0);
  listed_ = 0;
  shown_ = 1;
  heroMask_ = 0;
  riding_ = false;
  followerQueue_.fill(kNoCommand);
  resume_ = ResumePoint{};
  pendingVehicleAction_ = kVehicleActionNone;
}

void Field::FollowPartyChange() {
  const int size = std::clamp(party_.partySize, 0, static_cast<int>(data::kHeroCount));
  if (!riding_ && size > 0) {
    // The walkers gather where the old player character stands.
    const MapCharacter leader = PlayerCharacter();
    // The leader was copied by value beforehand, because the old leader may now be a follower
    // whose walker this loop changes.
    for (size_t i = 1; i < static_cast<size_t>(size); ++i) {
      MapCharacter& w = HeroWalker(party_.order[i]);
      w.PlaceAt(leader.x, leader.y);
      w.facing = leader.facing;
      w.movementType = leader.movementType;
      w.speedCounter = 0;
    }
    MapCharacter& first = HeroWalker(party_.order[0]);
    // The assignment below overwrites the whole walker, so its own figure is put aside first.
    const int graphic = first.graphic;
    first = leader;
    first.graphic = graphic;
    std::array<int, 8>& trail = FollowerQueue();
    const int newest = trail[0];
    trail.fill(kNoCommand);
    // A leader between two cells is still making its newest move, which the followers have yet to
    // copy. Older moves belong to places they no longer stand on.
    if (!leader.OnCell()) trail[0] = newest;
  }
  SetWalkerList(std::span(party_.order.data(), static_cast<size_t>(size)));
}

MapCharacter& Field::PlayerCharacter() {
  // While riding, the vehicle in slot 0 is the player character, so callers move and scroll by it
  // without asking whether the party rides.
  if (riding_ && slots_[0].character) return *slots_[0].character;
  return walkers_[walkerHero_[0] & 7];
}

const MapCharacter& Field::PlayerCharacter() const {
  if (riding_ && slots_[0].character) return *slots_[0].character;
  return walkers_[walkerHero_[0] & 7];
}

bool Field::PartyWipedOut() const {
  const int size = std::clamp(party_.partySize, 0, static_cast<int>(data::kHeroCount));
  // An empty party does not count as wiped out.
  if (size == 0) return false;
  for (int i = 0; i < size; ++i) {
    const data::Battler& m = party_.members[i];
    // One member with hit points and no paralysis is enough to go on. With one at 0 and the other
    // paralysed at 50, the party is wiped out.
    if (m.hp > 0 && !(m.status & data::kStatusParalysis)) return false;
  }
  return true;
}

bool Field::MemberFrozen(int listed) const {
  // Walkers stand still while their member is down or paralysed.
  const int size = std::clamp(party_.partySize, 0, static_cast<int>(data::kHeroCount));
  const int hero = walkerHero_[listed] & 7;
  for (int i = 0; i < size; ++i) {
    const data::Battler& m = party_.members[i];
    // Members are matched by hero number, not by place, as the two lists need not run in the same
    // order.
    if ((m.heroNumber & 7) != hero) continue;
    return m.hp <= 0 || (m.status & data::kStatusParalysis);
  }
  return false;
}

// ---- the map ------------------------------------------------------------------------

bool Field::EnterMap(int map, int x, int y) {
  // All tests come before the first change, so a refused entry leaves the current map and the
  // screen untouched.
  if (map < 0 || map >= static_cast<int>(data::kMapCount)) return false;
  if (!project_.MapExists(static_cast<uint32_t>(map))) return false;
  const data::MapRecord& record = project_.Map(static_cast<uint32_t>(map));
  // Areas have no cells of their own and are never entered.
  if (record.IsArea()) return false;
  if (x < 0 || y < 0 || x >= record.width || y >= record.height) return false;

  state_.run.firstTickAfterMapEntry = true;
  // Entering a map also drops a menu request and the mouse walking.
  services_.CloseAllWindows(true);
  const game::ScreenState state = state_.screenState;
  // The old picture is erased while the old map's data is still in place; an already erased screen
  // is left alone.
  if (state != game::ScreenState::Erased && state != game::ScreenState::BeforeFirstMap) {
    EraseField(state_.transitionEffects[0]);
  }

  width_ = record.width;
  height_ = record.height;
  looping_ = record.kind == data::kMapLooping;
  cells_ = record.DecodedCells();

  if (looping_) {
    // Puts the party in view column 9 and row 6. On a looping map 30 wide, x 4 gives -5, which
    // wraps to 25.
    scrollX_ = ((x - 9) % width_ + width_) % width_;
    scrollY_ = ((y - 6) % height_ + height_) % height_;
  } else {
    // A map narrower or lower than the view keeps its origin at 0.
    scrollX_ = std::max(0, std::min(x - 9, width_ - kViewColumns));
    scrollY_ = std::max(0, std::min(y - 6, height_ - kViewRows));
  }
  pixelX_ = scrollX_ * kCell;
  pixelY_ = scrollY_ * kCell;

  // Every walker is moved, listed or not, and the queue is emptied so that no follower repeats
  // moves from the old place.
  for (MapCharacter& w : walkers_) w.PlaceAt(x, y);
  followerQueue_.fill(kNoCommand);
  if (riding_ && slots_[0].character) {
    slots_[0].character->PlaceAt(x, y);
    // The ridden vehicle comes along, so its slot has to name the new map.
    slots_[0].map = static_cast<uint32_t>(map);
  }

  const int previous = currentMap_;
  // Entering the same map again keeps its event characters and the resume point. A loaded game
  // sets another map number first to force the rebuilding.
  if (map != currentMap_) {
    currentMap_ = map;
    resume_ = ResumePoint{};
    grid_.Clear();
    events_.clear();
    ++eventsGeneration_;
    // Both calls come after currentMap_ and the new size are set, since the area map is built from
    // them.
    BuildAreaMap();
    CreateMapEvents();
  }
  lastArea_ = currentMap_;
  encounterCounter_ = 0;

  scrollDirection_ = -1;
  scrollPhase_ = 0;
  // Needs the new scroll position and the leader's new cell, both set above.
  RecomputeMargins();
  services_.EndMouseDrag();
  services_.FlushInput(false);
  // With no map before this one, showing the field is left to a later ShowField call.
  if (previous != -1) ShowField();
  // The world changed under the running pass.
  Interrupt();
  return true;
}

void Field::BuildAreaMap() {
  // Cells outside all areas carry the map's own number.
  areaMap_.assign(static_cast<size_t>(width_) * height_, static_cast<uint16_t>(currentMap_));
  const data::MapRecord& self = project_.Map(static_cast<uint32_t>(currentMap_));
  uint32_t child = self.firstChild;
  // The chain comes from the file: a loop in it must not hang the game.
  for (int guard = 0; child != 0 && guard < static_cast<int>(data::kMapCount); ++guard) {
    const data::MapRecord& area = project_.Map(child);
    if (area.kind == data::kMapArea && area.areaX >= 0 && area.areaY >= 0 && area.areaX < width_ &&
        area.areaY < height_) {
      // An area reaching over the edge is cut: one at column 15 with width 10 on a map 20 wide
      // fills columns 15 to 19.
      const int x1 = std::min(width_, area.areaX + static_cast<int>(area.width));
      const int y1 = std::min(height_, area.areaY + static_cast<int>(area.height));
      for (int yy = area.areaY; yy < y1; ++yy) {
        for (int xx = area.areaX; xx < x1; ++xx) {
          // Where areas overlap, the later one in the chain wins.
          areaMap_[static_cast<size_t>(yy) * width_ + xx] = static_cast<uint16_t>(child);
        }
      }
    }
    child = area.nextSibling;
  }
}

bool Field::WrapCell(int& x, int& y) const {
  if (width_ <= 0 || height_ <= 0) return false;
  if (looping_) {
    // Coordinates are changed in place: -1 on a width of 20 becomes 19. On a bounded map they stay
    // as given and only the result tells.
    x = (x % width_ + width_) % width_;
    y = (y % height_ + height_) % height_;
    return true;
  }
  return x >= 0 && y >= 0 && x < width_ && y < height_;
}

int Field::AreaAt(int x, int y) const {
  if (!WrapCell(x, y) || areaMap_.empty()) return currentMap_;
  return areaMap_[static_cast<size_t>(y) * width_ + x];
}

int Field::TileAt(int x, int y) const {
  // Outside a bounded map the answer is tile 0, and so TerrainAt gives that tile's terrain.
  if (!WrapCell(x, y)) return 0;
  return static_cast<int>(cells_[static_cast<size_t>(y) * width_ + x] & 0xFFFF);
}

int Field::TerrainAt(int x, int y) const {
  return attributes_.At(static_cast<uint32_t>(TileAt(x, y)));
}

int Field::ViewColumn(int x) const {
  int c = x - scrollX_;
  if (x < scrollX_) c += width_;
  // The last column before the seam is the one just left of the view. This needs 22 columns: on a
  // map 21 wide, column 20 is already the one right of the view and cannot also be -1.
  if (looping_ && width_ >= 22 && c == width_ - 1) c = -1;
  return c;
}

int Field::ViewRow(int y) const {
  int r = y - scrollY_;
  if (y < scrollY_) r += height_;
  // The same for rows: with 16 rows, row 15 is the one below the view, so 17 are needed.
  if (looping_ && height_ >= 17 && r == height_ - 1) r = -1;
  return r;
}

bool Field::InsideView(int x, int y) const {
  const int c = ViewColumn(x), r = ViewRow(y);
  return c >= -1 && c <= 20 && r >= -1 && r <= 15;
}

void Field::RecomputeMargins() {
  const MapCharacter& leader = PlayerCharacter();
  if (width_ <= 0 || height_ <= 0) {
    margins_.fill(false);
    return;
  }
  const int sx = ((leader.x - scrollX_) % width_ + width_) % width_;
  const int sy = ((leader.y - scrollY_) % height_ + height_) % height_;
  margins_[0] = sy < 8;
  // In column 9 both sideways margins hold, so the view follows the leader either way; in column 8
  // a step right moves only the leader.
  margins_[1] = sx > 8;
  margins_[2] = sy > 6;
  margins_[3] = sx < 10;
  // A bounded map stops scrolling at its edges. One smaller than the view has scroll 0 and a limit
  // below 0, so both directions stay off.
  if (!looping_) {
    if (scrollY_ <= 0) margins_[0] = false;
    if (scrollY_ >= height_ - kViewRows) margins_[2] = false;
    if (scrollX_ <= 0) margins_[3] = false;
    if (scrollX_ >= width_ - kViewColumns) margins_[1] = false;
  }
}

int Field::CharacterAtCell(int x, int y, const MapCharacter* self) const {
  const int c = ViewColumn(x), r = ViewRow(y);
  if (!OccupancyGrid::Inside(1, c, r)) return -1;
  const MapCharacter* same = grid_.At(1, c, r);
  // The middle layer blocks whatever its graphic. On the layer below, a tile graphic acts as
  // ground: graphic 300 returns tile 44.
  if (same && same != self) return -2;
  const MapCharacter* below = grid_.At(0, c, r);
  if (below && below != self) {
    if (below->graphic < 256) return -2;
    return below->graphic - 256;
  }
  return -1;
}

int Field::TerrainForMove(int x, int y) const {
  const int c = ViewColumn(x), r = ViewRow(y);
  // A tile-graphic character below replaces the terrain of the map cell under it. Off the grid At
  // gives null, and the map's own terrain counts.
  if (const MapCharacter* below = grid_.At(0, c, r); below && below->graphic >= 256) {
    return attributes_.At(static_cast<uint32_t>(below->graphic - 256));
  }
  return TerrainAt(x, y);
}

// Counts up to the first empty slot, so a vehicle after a gap would not be included.
int Field::SlotsUsed() const {
  int n = 0;
  while (n < kVehicleSlots && slots_[n].character) ++n;
  return n;
}

}  // namespace field
