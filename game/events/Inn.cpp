/*
 * Offers a night at the price in command.b, takes the gold and plays the night through. RunInn
 * shows the greeting and a two-row choice; on a paid stay it calls Night, and at the end one reply
 * is shown, whichever way the choice went. Night runs in a fixed order: fade, jingle, recovery,
 * wait, then the old music, the gathered party and the redrawn field. WaitJingleEnd does the
 * waiting, which a key, a stopping game or the end of the sound breaks off.
 */
#include "game/events/Inn.h"

#include <algorithm>

#include "game/audio/MixerVolume.h"
#include "game/audio/Music.h"
#include "game/audio/SoundSystem.h"
#include "game/events/MessageWindow.h"
#include "game/events/Pictures.h"
#include "game/events/Shop.h"
#include "game/field/Field.h"
#include "game/graphics/Screen.h"
#include "game/state/GameData.h"
#include "game/state/GameState.h"
#include "game/ui/Toolkit.h"
#include "platform/Keys.h"
#include "platform/System.h"

namespace events {

namespace {

constexpr int kInnChoiceTop = 100;
constexpr int kInnChoiceWidth = 140;
constexpr int kFadeTintMode = 7;
constexpr int kNightTenths = 10;
// Used as an AND mask: 0xDD clears bits 1 and 5 and everything above bit 7, while kPoisonCured's
// 0xDE clears bits 0 and 5 and the same high part. The other status bits stay as they were.
constexpr uint16_t kParalysisCured = 0x00DD;
constexpr uint16_t kPoisonCured = 0x00DE;

// "%s（一泊%d%s）": the greeting with the price of a night.
std::string Greeting(std::string_view line, int32_t price, std::string_view currency) {
  return std::string(line) + "\x81\x69\x88\xea\x94\x91" + std::to_string(price) +
         std::string(currency) + "\x81\x6a";
}

// The followers stand on the leader's cell, facing its way, with no steps to
// repeat.
void GatherFollowers(field::Field& f) {
  field::MapCharacter& leader = f.PlayerCharacter();
  for (int i = 1; i < f.WalkersListed(); ++i) {
    field::MapCharacter& w = f.Walker(i);
    if (&w == &leader) continue;
    w.PlaceAt(leader.x, leader.y);
    w.facing = leader.facing;
  }
  f.FollowerQueue().fill(field::kNoCommand);
}

void Night(EventWorld& world, const EventCommand& command, const SystemMusicTable& systemMusic,
           std::vector<std::string>& requests) {
  game::GameState& state = world.state;
  FadeToBlack(world, kFadeTintMode, requests);
  bool musicJingle = false;
  if (world.music) {
    // Saved before the stop below, since ResumeSavedMusic brings this music back once the night is
    // over.
    world.music->SaveCurrentMusic();
    world.music->PlayMusic(audio::kMusicStop, nullptr, false);
    musicJingle = systemMusic[kInnMusicEntry].name.text.find(".mid") != std::string::npos;
    // Raised only for a MIDI jingle, whose end WaitJingleEnd learns from this flag; a jingle of
    // another kind is followed through the effect channels.
    if (musicJingle) world.music->SetJinglePlaying(true);
    world.music->PlaySystemMusic(kInnMusicEntry, 1);
  }
  // The clamp keeps the loop inside the members array whatever partySize holds.
  const int size = std::clamp(state.party.partySize, 0, static_cast<int>(data::kHeroCount));
  for (int i = 0; i < size; ++i) {
    game::PartyMember& m = state.party.members[static_cast<size_t>(i)];
    if (command.c & kInnRestoreHp) m.hp = m.maxHp;
    if (command.c & kInnRestoreMp) m.mp = m.maxMp;
    if (command.c & kInnCureParalysis) m.status &= kParalysisCured;
    if (command.c & kInnCurePoison) m.status &= kPoisonCured;
  }
  world.toolkit.WaitForInput(kNightTenths);
  WaitJingleEnd(world, musicJingle);
  if (world.music) {
    world.music->ResumeSavedMusic();
    state.currentMusic = world.music->CurrentMusicName();
  }
  GatherFollowers(world.field);
  if (world.screen) {
    world.field.DrawFrame(-1, false);
    world.screen->PresentAll();
    // Full colour and no grey: this lifts the black only after the new frame has been drawn and
    // presented.
    world.screen->ApplyTint(graphics::TintMode(kFadeTintMode), graphics::Tint{100, 100, 100, 0},
                            true);
  }
  state.screenState = game::ScreenState::FieldShown;
}

}  // namespace

void WaitJingleEnd(EventWorld& world, bool musicJingle) {
  audio::Music* music = world.music;
  if (!music) return;
  if (musicJingle && world.mixer && world.mixer->GetLineVolume(1) == 0) {
    // A silent synthesizer line would never report the end.
    music->SetJinglePlaying(false);
    return;
  }
  auto effectsPlaying = [&] {
    if (!world.sounds) return false;
    for (int n : world.sounds->EffectChannels()) {
      if (n >= 0 && world.sounds->IsSoundPlaying(n)) return true;
    }
    return false;
  };
  // Each turn looks at the keys first, then at whether the game is stopping, then at the sound, so
  // a key already held on entry cuts the jingle in the first turn.
  for (;;) {
    if (platform::IsKeyDown(platform::VK_SPACE) || platform::IsKeyDown(platform::VK_RETURN)) {
      music->PlayMusic(audio::kMusicStop, nullptr, false);
      if (world.sounds) {
        for (int n : world.sounds->EffectChannels()) {
          if (audio::LoadedSound* s = world.sounds->Find(n)) world.sounds->StopSound(*s);
        }
      }
      music->SetJinglePlaying(false);
      return;
    }
    if (!world.toolkit.PumpPending() || world.state.run.Stopping() || platform::QuitPosted())
      return;
    const bool going = (musicJingle && music->JinglePlaying()) || effectsPlaying();
    if (!going) return;
    platform::IdleUntil(platform::Ticks() + 10);
  }
}

void RunInn(EventWorld& world, MessageWindow& messages, const EventCommand& command,
            std::string_view lines, const SystemMusicTable& systemMusic,
            std::vector<std::string>& requests) {
  game::GameState& state = world.state;
  ui::Toolkit& toolkit = world.toolkit;
  const data::SystemText& texts = world.data.texts;
  const std::string_view currency = world.data.project.currency.View();
  messages.ShowMessage(messages.ExpandOrKeep(Greeting(TextLine(lines, 0), command.b, currency)),
                       0.1, false);

  const std::string menu = texts[112] + "\n" + texts[113];
  const int widest = std::max(CharacterCount(texts[112]), CharacterCount(texts[113]));
  toolkit.OpenListWindow(-1, kInnChoiceTop, kInnChoiceWidth, 2, menu, widest, ui::kWrapCentre,
                         ui::kChoiceSlot, 0);
  toolkit.WaitForInput(0);
  const int chosen = toolkit.Selection;
  toolkit.CloseWindowSlot(ui::kChoiceSlot, true);

  std::string reply;
  // Row 0 is to stay. Any other selection, or a stop during the choice, ends with the third line
  // and costs nothing.
  if (chosen == 0 && !messages.Stopping()) {
    // The exact price is enough: 50 gold for a night at 50 leaves 0. The subtraction below is done
    // in 64 bits, as a large negative price would overflow 32.
    if (state.party.gold < command.b) {
      reply = texts[114];
    } else {
      // Safe form: gold stays within 0..100 000 000 whatever the data's prices.
      // A negative price in the data must not take the gold out of its range.
      state.party.gold = static_cast<int32_t>(
          std::clamp<int64_t>(int64_t{state.party.gold} - command.b, 0, kMaxGold));
      messages.Close(true);
      Night(world, command, systemMusic, requests);
      reply = TextLine(lines, 1);
    }
  } else {
    reply = TextLine(lines, 2);
  }
  messages.ShowMessage(messages.ExpandOrKeep(reply), 1.0, false);
  toolkit.CloseAllWindows(true);
}

}  // namespace events
