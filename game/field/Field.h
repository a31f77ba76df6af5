// The field: the current map and its view, the party walkers and vehicles,
// the map's event characters, their movement and triggers, and the drawing of
// each frame. The game window owns one Field and drives it from its main loop.
#pragma once

#include <algorithm>
#include <array>
#include <bitset>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "game/data/Battler.h"
#include "game/data/Database.h"
#include "game/data/EventFile.h"
#include "game/data/ProjectFile.h"
#include "game/data/SystemText.h"
#include "game/data/TileAttributes.h"
#include "game/field/MapCharacter.h"
#include "game/state/GameData.h"
#include "game/state/GameState.h"
#include "platform/Surface.h"
#include "platform/Types.h"

namespace graphics {
class Screen;
struct FieldBitmaps;
}  // namespace graphics

namespace field {

constexpr int kViewColumns = 20;
constexpr int kViewRows = 15;
constexpr int kCell = 32;
constexpr int kVehicleSlots = 10;
using game::kFlagCount;

// Pending vehicle actions.
constexpr int kVehicleActionNone = -1;
constexpr int kVehicleActionBoard = 47;
constexpr int kVehicleActionLeave = 48;

// The characters drawn this frame, by layer and view cell (rows -1..15,
// columns -1..20).
class OccupancyGrid {
 public:
  static constexpr int kRows = 17;
  static constexpr int kColumns = 22;
  void Clear() { cells_.fill(nullptr); }
  MapCharacter* At(int layer, int column, int row) const {
    if (!Inside(layer, column, row)) return nullptr;
    return cells_[Index(layer, column, row)];
  }
  void Set(int layer, int column, int row, MapCharacter* c) {
    if (Inside(layer, column, row)) cells_[Index(layer, column, row)] = c;
  }
  static bool Inside(int layer, int column, int row) {
    return layer >= 0 && layer < 3 && column >= -1 && column <= 20 && row >= -1 && row <= 15;
  }

 private:
  static size_t Index(int layer, int column, int row) {
    return (static_cast<size_t>(layer) * kRows + (row + 1)) * kColumns + (column + 1);
  }
  std::array<MapCharacter*, 3 * kRows * kColumns> cells_{};
};

// One of the ten entries that carry vehicles from map to map.
struct VehicleSlot {
  uint16_t eventNumber = 0;
  uint32_t map = 0;
  std::unique_ptr<EventCharacter> character;
};

struct ResumePoint {
  int event = -1;
  int page = 0;
  int index = 0;
  EventCharacter* character = nullptr;
};

// What RunEvent started, kept for the state dump.
struct EventRun {
  int event = 0;
  int page = 0;
  int index = 0;
};

struct EncounterRecord {
  int party = 0;
  int step = 0;
  int x = 0, y = 0;  // the leader's cell
};

// What the field asks of the rest of the game. The game window implements
// it; tests give a recording stand-in.
class FieldServices {
 public:
  virtual ~FieldServices() = default;
  // Closes every toolkit window; with reset a menu request and the mouse
  // walking end too.
  virtual void CloseAllWindows(bool reset) = 0;
  // Closes the message window only (the end of a script).
  virtual void CloseMessageWindow() = 0;
  virtual void FlushInput(bool waitRelease) = 0;
  // System music entry 0..6 of a vehicle kind.
  virtual void PlayVehicleMusic(int vehicleKind) = 0;
  // A random encounter with enemy party p (1-based); the battle may be fled.
  virtual void StartBattle(int party) = 0;
  // The battle message of a member downed by poison (CP932 text).
  virtual void ShowBattleMessage(const std::string& text) = 0;
  // Runs the loaded event's page from the index.
  virtual game::ScriptEnd RunScript(const EventFile& file, int page, int index,
                                    EventCharacter* character) = 0;
  // Ends a mouse drag (map entry).
  virtual void EndMouseDrag() = 0;
};

// Input for one pass's field input (step 6): the pending key and what is held.
struct FieldInput {
  int pendingKey = -1;
  bool keyReleased = true;
  bool confirmHeld = false;  // joystick confirm
  // Held directions in the order up, left, down, right are read by HeldDirection.
  std::function<bool(int direction)> directionHeld;
  int dragDirection = 5;
};

class Field {
 public:
  Field(game::GameState& state, const game::GameData& data, FieldServices& services);
  ~Field();
  Field(const Field&) = delete;
  Field& operator=(const Field&) = delete;

  // ---- wiring ------------------------------------------------------------------
  void SetScreen(graphics::Screen* screen, graphics::FieldBitmaps* bitmaps) {
    screen_ = screen;
    bitmaps_ = bitmaps;
  }

  // ---- the party ---------------------------------------------------------------
  // The walkers of the party at the project's start position.
  void PlacePartyAtStart();
  MapCharacter& PlayerCharacter();
  const MapCharacter& PlayerCharacter() const;
  MapCharacter& Walker(int listed) { return walkers_[walkerHero_[listed] & 7]; }
  // The hero number of listed walker i (0..7).
  int WalkerHero(int listed) const { return walkerHero_[static_cast<size_t>(listed & 7)] & 7; }
  int WalkersListed() const { return listed_; }
  int WalkersShown() const { return shown_; }
  bool Riding() const { return riding_; }
  // The walker of hero h (0..7), listed or not.
  MapCharacter& HeroWalker(int hero) { return walkers_[static_cast<size_t>(hero & 7)]; }
  // Lists the walkers of these heroes, leader first (party changes, loaded
  // games); the number shown becomes the count, or 1 while riding.
  void SetWalkerList(std::span<const uint8_t> heroes);
  // After the roster's party changed (game::ChangePartyMembers): unless the
  // party rides, the new leader's walker takes the old player character's
  // place and state (its own figure kept), the others stand still on that
  // cell facing its way, and the followers' trail keeps only a move under
  // way; then the new party's walkers are listed.
  void FollowPartyChange();
  // The followers' queue of moves, newest first (-1 none).
  std::array<int, 8>& FollowerQueue() { return followerQueue_; }
  // For a loaded game: the party rides the vehicle in slot 0.
  void SetRiding(bool riding) {
    riding_ = riding && slots_[0].character;
    shown_ = riding_ ? 1 : std::max(listed_, 1);
  }
  bool PartyWipedOut() const;
  // Before a saved game is put in place: the map's event characters, the
  // vehicle slots with their characters and the walkers are gone, and
  // nothing waits to resume (the map is entered afresh afterwards).
  void ClearForLoad();

  // ---- the map -----------------------------------------------------------------
  bool EnterMap(int map, int x, int y);
  int CurrentMap() const { return currentMap_; }
  void SetCurrentMap(int map) { currentMap_ = map; }  // -2: a loaded game re-enters
  int Width() const { return width_; }
  int Height() const { return height_; }
  bool Looping() const { return looping_; }
  int ScrollX() const { return scrollX_; }
  int ScrollY() const { return scrollY_; }
  int PixelX() const { return pixelX_; }
  int PixelY() const { return pixelY_; }
  bool Margin(int d) const { return margins_[d & 3]; }
  int AreaAt(int x, int y) const;
  int TileAt(int x, int y) const;
  int TerrainAt(int x, int y) const;
  void RecomputeMargins();
  const OccupancyGrid& Grid() const { return grid_; }
  void ClearGrid() { grid_.Clear(); }

  // ---- drawing -----------------------------------------------------------------
  void ShowField();
  void EraseField(int effect);
  void RedrawTiles();
  // dir: 0..3, -1 none, -2 from the leader's step (then no commit and, without
  // present, no animation).
  void DrawFrame(int dir, bool present);
  void SetScrollPhase(int p) { scrollPhase_ = p; }
  int ScrollPhase() const { return scrollPhase_; }

  // ---- movement ----------------------------------------------------------------
  void StartStep(MapCharacter& c, int command);
  MapCharacter* Advance(MapCharacter& c);
  bool RouteStep(MapCharacter& c, int px, int py);
  void ApplyLeadingDisplayCodes(MapCharacter& c);
  void PushFollowerMove(int command);
  void FollowersStart();
  void EventTick(EventCharacter& c);
  // -1 off the view or empty, -2 occupied, else a tile shown by a below-layer
  // tile-graphic character.
  int CharacterAtCell(int x, int y, const MapCharacter* self = nullptr) const;
  // View cell of a map cell (may be outside 0..19 / 0..14).
  int ViewColumn(int x) const;
  int ViewRow(int y) const;

  // ---- vehicles ----------------------------------------------------------------
  bool LeaveVehicle();
  void FinishLeaving();
  bool Board(EventCharacter& vehicle);
  void FinishBoarding();
  VehicleSlot& Slot(int i) { return slots_[i]; }
  const VehicleSlot& Slot(int i) const { return slots_[i]; }
  int SlotsUsed() const;

  // ---- events ------------------------------------------------------------------
  const std::vector<std::unique_ptr<EventCharacter>>& Events() const { return events_; }
  EventCharacter* FindEvent(int number);
  bool SelectPage(EventCharacter& c, const std::array<int, data::kItemCount>& counts, int64_t gold);
  void ReselectAllPages();
  void ApplyPageSettings(EventCharacter& c);
  void CheckAtParty(int mode);
  void Touch(MapCharacter& c);
  // Loads and runs an event; says how the script ended.
  game::ScriptEnd RunEvent(int number, EventCharacter* character);
  // Loads an event file of the game folder; nullopt when missing or bad.
  std::optional<EventFile> LoadEvent(int number, std::string* problem = nullptr) const;
  ResumePoint& Resume() { return resume_; }
  game::ScriptEnd ResumeAfterPlayerRoute();

  // ---- the main loop's pieces ----------------------------------------------------
  // Step 6: input on the idle field. Returns false when the pass was
  // interrupted.
  void PlayerInput(const FieldInput& in);
  // Step 8 (the tick), with the world's changes after a completed step.
  // Returns false at tick-interrupted (step 9 follows) and sets *wiped when
  // the party was wiped out (step 10 follows).
  bool Tick(bool* wipedOut = nullptr);
  // Step 9: the pending vehicle action.
  void FinishPendingVehicleAction();
  int PendingVehicleAction() const { return pendingVehicleAction_; }
  void ClearPendingVehicleAction() { pendingVehicleAction_ = kVehicleActionNone; }
  int ScrollDirection() const { return scrollDirection_; }
  void RandomEncounterTest();

  // ---- for the state dump ------------------------------------------------------
  const std::vector<EventRun>& Runs() const { return runs_; }
  const std::vector<EncounterRecord>& Encounters() const { return encounters_; }
  int EncounterSteps() const { return encounterCounter_; }
  int EncounterArea() const { return lastArea_; }
  uint64_t Ticks() const { return ticks_; }

 private:
  friend struct FieldDrawing;
  bool Interrupted() const { return state_.run.tickInterrupted; }
  void Interrupt() { state_.Interrupt(); }
  bool FieldShownNow() const { return state_.screenState == game::ScreenState::FieldShown; }
  void CreateMapEvents();
  void BuildAreaMap();
  bool WrapCell(int& x, int& y) const;  // false: outside a bounded map
  bool InsideView(int x, int y) const;
  int TerrainForMove(int x, int y) const;
  std::array<int, data::kItemCount> ItemCountsWithEquipment() const;
  void FaceEachOther(MapCharacter& leader, MapCharacter& other);
  void AfterRun(EventCharacter* c);
  void DrawCharacters(bool frozen);
  void DrawCharacter(MapCharacter& c, bool frozen);
  void BlitFigure(int graphic, int column, int row, int px, int py);
  void DrawStrip(int d, int offset);
  void DrawTile(int tile, int px, int py, int clipX, int clipY, int clipW, int clipH);
  bool MemberFrozen(int listed) const;
  bool PoisonStep();
  void AfterStep(bool* wipedOut, bool& ok);

  game::GameState& state_;
  game::PartyRoster& party_;
  FieldServices& services_;
  const data::ProjectFile& project_;
  const data::TileAttributeTable& attributes_;
  const data::DatabaseTables& databases_;
  const data::SystemText& texts_;
  std::string gameFolder_;
  graphics::Screen* screen_ = nullptr;
  graphics::FieldBitmaps* bitmaps_ = nullptr;

  // What the state dump shows of the field's history.
  std::vector<EventRun> runs_;
  std::vector<EncounterRecord> encounters_;
  int encounterCounter_ = 0;
  int lastArea_ = -1;
  uint64_t ticks_ = 0;

  // Map.
  int currentMap_ = -1;
  int width_ = 0, height_ = 0;
  bool looping_ = false;
  std::vector<uint32_t> cells_;
  int scrollX_ = 0, scrollY_ = 0;
  int pixelX_ = 0, pixelY_ = 0;
  std::array<bool, 4> margins_{};
  std::vector<uint16_t> areaMap_;
  OccupancyGrid grid_;
  // The last frame drawn, so that a frame whose tiles did not move redraws
  // and presents only around the figures instead of the whole view.
  struct LastFrame {
    bool plain = false;                    // the tiles were the cache as it is
    bool presented = false;                // and the frame went to the window
    platform::Surface::Stamp back, cache;  // both surfaces right after it
    std::vector<platform::Rect> figures;   // where figures were drawn
  } lastFrame_;
  std::vector<platform::Rect> figures_;  // the frame being drawn
  int scrollPhase_ = 0;
  int scrollDirection_ = -1;

  // Party.
  std::array<MapCharacter, data::kHeroCount> walkers_;
  std::array<int, data::kHeroCount> walkerHero_{};
  int listed_ = 0;
  int shown_ = 0;
  std::array<int, 8> followerQueue_{};
  uint8_t heroMask_ = 0;
  bool riding_ = false;
  int pendingVehicleAction_ = kVehicleActionNone;

  // Vehicles and events.
  std::array<VehicleSlot, kVehicleSlots> slots_;
  std::vector<std::unique_ptr<EventCharacter>> events_;
  ResumePoint resume_;
  // Rises whenever event characters are destroyed, so a run can tell that
  // the character it started with is gone.
  uint64_t eventsGeneration_ = 0;
};

}  // namespace field
