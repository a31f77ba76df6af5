// What a player of today may set on top of the game's own behaviour: how the
// picture is scaled, how text looks, where MIDI goes, fast-forward, and which
// keys and controller buttons give the game's inputs. Filled from the settings
// file and the command line (Settings.h); the defaults are the plain player.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

enum class ScalingMode { Integer, Fit, Stretch };
// Sharp: a whole-number upscale with the nearest pixel, then a smooth
// reduction to the output size. Nearest: every output pixel takes the nearest
// picture pixel (uneven columns). Smooth: one bilinear scale.
enum class ScalingFilter { Sharp, Nearest, Smooth };
// Solid: the look of the time's 16-dot screen fonts, no smoothing.
enum class TextLook { Solid, Smooth };

// The game's inputs a key or controller button can be bound to.
enum class PlayerAction {
  Up,
  Down,
  Left,
  Right,
  Confirm,
  Cancel,
  ModeSwitch,
  FastForward,        // while held
  FastForwardToggle,  // on and off
  Screenshot,
};
constexpr int kPlayerActionCount = 10;

// Controller buttons by the names of SDL's controller database, in its order.
constexpr int kPadButtonCount = 15;

struct Comforts {
  // Only the player takes keys for itself; the installer and tests that do
  // not ask for it get every key as it is.
  bool playerControls = false;
  ScalingMode scaling = ScalingMode::Integer;
  ScalingFilter filter = ScalingFilter::Sharp;
  TextLook text = TextLook::Solid;
  // "" = the built-in synthesizer; "alsa:CLIENT:PORT" = an ALSA sequencer
  // port; "none" = no MIDI.
  std::string midiOut;
  // The player's own texts: "ja", "en", or "" for the desktop's language.
  std::string language;
  int musicVolume = 100;  // percent of what the game sets
  int effectVolume = 100;
  int fastForwardSpeed = 4;
  bool muteOnFocusLoss = false;
  bool pauseOnFocusLoss = false;
  // Short notices over the picture: a save, a screenshot, the speed.
  bool notices = true;
  // Per action: our virtual-key codes, and controller buttons (0..14).
  std::array<std::vector<int>, kPlayerActionCount> keys;
  std::array<std::vector<int>, kPlayerActionCount> pad;
  // The window as last left: position and size, -1 when never remembered.
  int windowX = -1, windowY = -1, windowWidth = -1, windowHeight = -1;
  // The settings file and the section of this game ("" when none is used).
  std::string settingsFile;
  std::string settingsSection;
  std::string gameName;  // shown in the window title

  Comforts();
};

const char* PlayerActionName(PlayerAction action);
// The key the game sees for an action bound to another key (Confirm: Enter);
// 0 for actions the player handles itself.
int GameKeyOf(PlayerAction action);
// "a", "b", ... "dpright"; -1 / "" when unknown.
int PadButtonFromName(const std::string& name);
const char* PadButtonName(int button);

}  // namespace platform
