// The events of a map: their characters, page selection, the action-key,
// touch and automatic triggers, and running an event.
#include <algorithm>
#include <map>

#include "game/field/Field.h"
#include "platform/Files.h"

namespace field {

namespace {

// Event files are small; anything this large is not one.
constexpr size_t kMaxEventFile = 16u << 20;

}  // namespace

// Places a map's events, keeps each on the page its conditions call for, and runs their scripts.
// CreateMapEvents makes a character for each event cell it can load, and ReselectAllPages picks
// the pages. CheckAtParty and Touch find the event the leader addresses or meets and pass it to
// RunEvent, which loads the file afresh, works out where to start and calls RunScript. AfterRun
// then brings the field back and interrupts the running pass. The place where a script is to go on
// is kept in resume_ or in the character's resumeIndex.
std::optional<EventFile> Field::LoadEvent(int number, std::string* problem) const {
  auto fail = [&](const char* why) -> std::optional<EventFile> {
    if (problem) *problem = why;
    return std::nullopt;
  };
  if (number < 0) return fail("no such event");
  std::optional<std::string> path = platform::ResolveInFolder(gameFolder_, EventFileName(number));
  if (!path) return fail("missing");
  std::optional<Bytes> bytes = platform::ReadWholeFile(*path, kMaxEventFile);
  if (!bytes) return fail("unreadable");
  EventFile file;
  if (ReadEventFile(*bytes, file) != EventReadResult::Ok) return fail("bad header");
  return file;
}

// The high 16 bits of a cell hold the event number: 0x00070012 places event 7. Headers are cached
// by number, failures too, so an event on several cells has its file read only once.
void Field::CreateMapEvents() {
  events_.clear();
  std::map<int, std::optional<EventHeader>> headers;
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      uint32_t& cell = cells_[static_cast<size_t>(y) * width_ + x];
      const int e = static_cast<int>(cell >> 16);
      if (e == 0) continue;
      bool held = false;
      // An event held by a vehicle slot gets no second character here. The first slot without an
      // event ends the search.
      for (const VehicleSlot& s : slots_) {
        if (s.eventNumber == 0) break;
        if (s.eventNumber == e) held = true;
      }
      if (held) continue;
      auto found = headers.find(e);
      if (found == headers.end()) {
        std::optional<EventHeader> header;
        if (std::optional<std::string> path =
                platform::ResolveInFolder(gameFolder_, EventFileName(e))) {
          if (std::optional<Bytes> bytes = platform::ReadWholeFile(*path, kMaxEventFile)) {
            EventHeader h;
            if (ReadEventHeader(*bytes, h) == EventReadResult::Ok) header = std::move(h);
          }
        }
        found = headers.emplace(e, std::move(header)).first;
      }
      if (!found->second) {
        // The map forgets an event it cannot place, for this visit.
        cell &= 0xFFFF;
        continue;
      }
      auto c = std::make_unique<EventCharacter>();
      c->PlaceAt(x, y);
      c->eventNumber = static_cast<uint16_t>(e);
      c->pages = found->second->pages;
      c->pageRoutes = found->second->pageRoutes;
      events_.push_back(std::move(c));
    }
  }
  // New characters have currentPage -1, so this first selection always counts as a change and
  // applies the page's settings.
  ReselectAllPages();
}

EventCharacter* Field::FindEvent(int number) {
  for (auto& e : events_) {
    if (e->eventNumber == number) return e.get();
  }
  return nullptr;
}

// Adds what the party wears to what it carries, so that putting an item on does not make a page
// condition fail.
std::array<int, data::kItemCount> Field::ItemCountsWithEquipment() const {
  std::array<int, data::kItemCount> counts{};
  for (size_t i = 0; i < counts.size(); ++i) counts[i] = party_.items[i];
  const int size = std::clamp(party_.partySize, 0, static_cast<int>(data::kHeroCount));
  for (int i = 0; i < size; ++i) {
    for (int8_t item : party_.equipment[party_.order[i] & 7]) {
      if (item >= 0 && static_cast<size_t>(item) < counts.size()) ++counts[item];
    }
  }
  return counts;
}

// Tries pages 3, 2 and 1 and takes the first whose conditions all hold; page 0 is the fallback and
// needs none. Returns true only when the page changed. An unchanged page keeps its route, cooldown
// and facing.
bool Field::SelectPage(EventCharacter& c, const std::array<int, data::kItemCount>& counts,
                       int64_t gold) {
  uint32_t partyMask = 0;
  const int size = std::clamp(party_.partySize, 0, static_cast<int>(data::kHeroCount));
  for (int i = 0; i < size; ++i) partyMask |= 1u << (party_.order[i] & 7);
  int page = 0;
  for (int p = 3; p >= 1; --p) {
    const uint32_t cond = c.pages.conditions(p);
    const uint32_t mask = static_cast<uint32_t>(c.pages.partyMask(p));
    // A page without a usable condition is passed over, as it would otherwise always hold. A party
    // condition with an empty mask counts as none.
    const bool eligible =
        (cond & (kCondItem | kCondGold | kCondFlag)) || ((cond & kCondParty) && mask);
    if (!eligible) continue;
    bool holds = true;
    if (cond & kCondItem) {
      const int item = c.pages.item(p);
      holds = holds && item < static_cast<int>(counts.size()) && counts[item] != 0;
    }
    if (cond & kCondGold) holds = holds && gold >= static_cast<int64_t>(c.pages.gold(p));
    if (cond & kCondFlag) {
      const int flag = c.pages.flag(p);
      holds = holds && flag < kFlagCount && state_.flags.test(static_cast<size_t>(flag));
    }
    if (cond & kCondParty) holds = holds && (mask & partyMask) == mask;
    if (holds) {
      page = p;
      break;
    }
  }
  if (page == c.currentPage) return false;
  c.currentPage = page;
  const int g = c.pages.graphic(page);
  // Below 256 the number packs the graphic into its low six bits and the direction into the next
  // two: 130 gives graphic 2 and direction 2. Larger numbers leave the direction as it was.
  if (g < 256) {
    c.graphic = g & 63;
    c.facing = c.oneShot = (g >> 6) & 3;
  } else {
    c.graphic = g;
  }
  c.cooldown = 1;
  ApplyPageSettings(c);
  c.AttachRoute(c.pageRoutes[static_cast<size_t>(page)]);
  return true;
}

void Field::ApplyPageSettings(EventCharacter& c) {
  const int p = std::clamp(c.currentPage, 0, kPageCount - 1);
  // The character the player steers keeps its movement type, because PlayerInput chooses by it;
  // the page's value could leave the keys without effect.
  if (&c != &PlayerCharacter()) {
    c.layer = c.pages.layer(p);
    c.movementType = c.pages.movement(p);
  }
  c.animType = c.pages.animation(p);
  c.display = c.pages.display(p);
  c.speed = c.pages.speed(p);
  c.vehicle = c.pages.vehicle(p);
  c.resumeIndex = 0;
}

void Field::ReselectAllPages() {
  const std::array<int, data::kItemCount> counts = ItemCountsWithEquipment();
  const int64_t gold = party_.gold;
  auto one = [&](EventCharacter& c) {
    // Once the page has changed, ResumeAfterPlayerRoute must not write the old one back into the
    // character. Without a character, RunEvent takes page and index from resume_ itself.
    if (SelectPage(c, counts, gold) && resume_.character == &c) resume_.character = nullptr;
  };
  for (auto& e : events_) one(*e);
  for (VehicleSlot& s : slots_) {
    if (s.character) one(*s.character);
  }
}

void Field::FaceEachOther(MapCharacter& leader, MapCharacter& other) {
  // From phase 2 on, a moving character counts as standing on its target cell.
  const int ox = other.phase >= 2 ? other.targetX : other.x;
  const int oy = other.phase >= 2 ? other.targetY : other.y;
  int d;
  if (ox < leader.x) {
    d = 3;
  } else if (ox > leader.x) {
    d = 1;
  } else if (oy < leader.y) {
    d = 0;
  } else {
    d = 2;
  }
  if (!HasRear(leader.vehicle)) leader.oneShot = d;
  if (!HasRear(other.vehicle)) other.oneShot = (d + 2) % 4;
}

// Mode 0 is the action key: it looks ahead, then under the leader, and takes an event with any
// trigger. Mode 1 follows a finished step: it looks only under the leader and takes only touch
// events.
void Field::CheckAtParty(int mode) {
  MapCharacter& leader = PlayerCharacter();
  if (Airborne(leader.vehicle) || leader.movementType == kMoveLeaving || leader.phase != 0) return;
  const int sx = ViewColumn(leader.x), sy = ViewRow(leader.y);
  const int f = leader.facing & 3;
  auto eventAt = [&](int layer, int col, int row) -> EventCharacter* {
    MapCharacter* c = grid_.At(layer, col, row);
    if (!c || !c->IsEventCharacter() || c->eventNumber == 0) return nullptr;
    return static_cast<EventCharacter*>(c);
  };
  EventCharacter* candidate = nullptr;
  if (mode == 0) {
    candidate = eventAt(1, sx + kDx[f], sy + kDy[f]);
    // A counter extends the reach by one cell: from (5, 5) facing right, with a counter at (6, 5),
    // the event at (7, 5) is found.
    if (!candidate && TerrainAt(leader.x + kDx[f], leader.y + kDy[f]) == kTerrainCounter) {
      candidate = eventAt(1, sx + 2 * kDx[f], sy + 2 * kDy[f]);
    }
  }
  if (!candidate) candidate = eventAt(2, sx, sy);
  if (!candidate) candidate = eventAt(0, sx, sy);
  if (!candidate || candidate == &leader) return;
  if (mode == 1 && candidate->Trigger() != kTriggerTouch) return;
  if (candidate->resumeIndex != 0) return;
  if (mode == 0 && candidate->cooldown > 0) return;
  const int cx = candidate->phase >= 2 ? candidate->targetX : candidate->x;
  const int cy = candidate->phase >= 2 ? candidate->targetY : candidate->y;
  if (candidate->layer == leader.layer && (cx != leader.x || cy != leader.y)) {
    FaceEachOther(leader, *candidate);
    DrawFrame(-2, true);
  }
  RunEvent(candidate->eventNumber, candidate);
  services_.FlushInput(mode == 0);
}

// Serves both directions: the leader running into an event, and an event running into the leader.
// Only a touch event whose cooldown has run out and whose script is not waiting to go on responds.
void Field::Touch(MapCharacter& c) {
  MapCharacter& leader = PlayerCharacter();
  if (Airborne(leader.vehicle) || leader.movementType == kMoveLeaving || leader.phase != 0) return;
  if (&c == &leader || !c.IsEventCharacter()) return;
  auto& e = static_cast<EventCharacter&>(c);
  if (e.Trigger() != kTriggerTouch || e.cooldown != 0 || e.resumeIndex != 0) return;
  FaceEachOther(leader, e);
  DrawFrame(-2, true);
  RunEvent(e.eventNumber, &e);
  services_.FlushInput(true);
}

// The starting point depends on the caller. A character supplies its page and resumeIndex; without
// one, the place comes from resume_. Numbers 0 and 99999 use resume_ only if it belongs to them,
// and otherwise start at index 0.
game::ScriptEnd Field::RunEvent(int number, EventCharacter* c) {
  state_.run.scriptRunning = true;
  std::optional<EventFile> file = LoadEvent(number);
  // A table longer than its header says is not trusted.
  if (!file || file->problems.stringTableLong) {
    state_.run.scriptRunning = false;
    return game::ScriptEnd::Finished;
  }
  int page = 0, index = 0;
  if (number == 0) {
    if (resume_.event == 0) {
      page = resume_.page;
      index = resume_.index;
    }
  } else if (number == 99999) {
    if (resume_.event == 99999) {
      page = resume_.page;
      index = resume_.index;
    } else {
      // Chosen from the carried items alone.
      EventCharacter probe;
      probe.pages = file->header.pages;
      std::array<int, data::kItemCount> counts{};
      for (size_t i = 0; i < counts.size(); ++i) counts[i] = party_.items[i];
      SelectPage(probe, counts, party_.gold);
      page = std::max(probe.currentPage, 0);
    }
  } else if (!c) {
    page = resume_.page;
    index = resume_.index;
  } else {
    page = std::max(c->currentPage, 0);
    index = c->resumeIndex;
    c->resumeIndex = 0;
    if (resume_.event == c->eventNumber) resume_ = ResumePoint{};
  }
  page = std::clamp(page, 0, kPageCount - 1);
  // Cleared before the script runs, so whatever resume_ holds afterwards was set during the run.
  resume_ = ResumePoint{};
  runs_.push_back({number, page, index});
  // If the events are rebuilt during the script, c is left dangling and cannot itself be tested,
  // so the generation is compared instead.
  const uint64_t generation = eventsGeneration_;
  game::ScriptEnd end = services_.RunScript(*file, page, index, c);
  // A script that left the map took its character with it.
  if (eventsGeneration_ != generation) {
    c = nullptr;
    if (end == game::ScriptEnd::Finished) end = game::ScriptEnd::LeftMap;
  }
  AfterRun(c);
  if (state_.run.QuitRequested()) end = game::ScriptEnd::Stopped;
  return end;
}

void Field::AfterRun(EventCharacter* c) {
  // The ten ticks of rest keep the key or contact that started the event from starting it again at
  // once.
  if (c) c->cooldown = c->Trigger() == kTriggerAuto ? -1 : 10;
  // Only the message window goes: a menu request or a mouse walk survives
  // the end of a script.
  services_.CloseMessageWindow();
  const bool routePending = PlayerCharacter().HasRoute() || (c && c->HasRoute());
  // A screen the script has erased stays erased while a route is pending; the field must not show
  // in between.
  const bool erasedWithRoute = state_.screenState == game::ScreenState::Erased && routePending;
  if (state_.run.quitRequest == 0 && !PartyWipedOut() && !erasedWithRoute) ShowField();
  state_.run.scriptRunning = false;
  // The end of a script changed the world under the running pass.
  Interrupt();
}

// An event of -1 means that nothing waits. A known character first gets the saved page and index,
// since RunEvent reads them from it.
game::ScriptEnd Field::ResumeAfterPlayerRoute() {
  if (resume_.event == -1) return game::ScriptEnd::Finished;
  if (EventCharacter* c = resume_.character) {
    c->currentPage = resume_.page;
    c->resumeIndex = resume_.index;
    return RunEvent(resume_.event, c);
  }
  return RunEvent(resume_.event, nullptr);
}

}  // namespace field
