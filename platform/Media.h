// The media control string interface: the game drives its MIDI sequencer,
// its CD audio and its movies with command strings such as
//   open "C:/game/walk.mid" type sequencer alias MUSIC
//   play MUSIC from 0 notify
//   open cdaudio alias CDMUSIC      set CDMUSIC time format tmsf
//   play CDMUSIC from 3 to 4 notify status CDMUSIC number of tracks
//   stop all                        close all
// A play with "notify" reports its end with MM_MCINOTIFY to the window named
// in the request: wParam MCI_NOTIFY_SUCCESSFUL when it played to its end,
// MCI_NOTIFY_ABORTED when a stop or close ended it, MCI_NOTIFY_SUPERSEDED when
// a new play with notify replaced the request; lParam is the device id.
//
// Devices:
//   sequencer  Standard MIDI Files rendered by a software synthesizer with a
//              General MIDI SoundFont into the synthesizer mixer line;
//   cdaudio    a "disc" is the set of track files (track02.ogg and the like:
//              ogg, flac, wav or mp3, any case) in the media folder or its "cd"
//              folder; no track files is no disc; plays into the CD line;
//   avivideo   movies; not playable yet: "open" answers an error.
//
// Window thread only. Ends noticed by the audio thread become messages in
// PollMedia, which the message pump calls.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

class Window;

// Error numbers (the Win32 values; 0 = success).
constexpr uint32_t MCIERR_INVALID_DEVICE_ID = 257;
constexpr uint32_t MCIERR_UNRECOGNIZED_KEYWORD = 259;
constexpr uint32_t MCIERR_UNRECOGNIZED_COMMAND = 261;
constexpr uint32_t MCIERR_HARDWARE = 262;
constexpr uint32_t MCIERR_INVALID_DEVICE_NAME = 263;
constexpr uint32_t MCIERR_CANNOT_LOAD_DRIVER = 266;
constexpr uint32_t MCIERR_MISSING_COMMAND_STRING = 267;
constexpr uint32_t MCIERR_BAD_INTEGER = 270;
constexpr uint32_t MCIERR_MISSING_PARAMETER = 273;
constexpr uint32_t MCIERR_UNSUPPORTED_FUNCTION = 274;
constexpr uint32_t MCIERR_FILE_NOT_FOUND = 275;
constexpr uint32_t MCIERR_DEVICE_NOT_READY = 276;
constexpr uint32_t MCIERR_OUTOFRANGE = 282;
constexpr uint32_t MCIERR_DUPLICATE_ALIAS = 289;
constexpr uint32_t MCIERR_INVALID_FILE = 296;
constexpr uint32_t MCIERR_NO_CLOSING_QUOTE = 297;

// Sends one command string. returnString (may be nullptr) receives the
// answer of a "status" command ("true", "false", a number). notifyWindow
// receives MM_MCINOTIFY for a command with "notify".
uint32_t MciSendString(std::string_view command, std::string* returnString, Window* notifyWindow);

// The id of an open device by its alias (case-insensitive), 0 when none.
uint32_t MciGetDeviceID(std::string_view alias);

// Posts the end notifications of plays that have finished. Called from the
// message pump (and from the game's music code) on the window thread.
void PollMedia();

// The folder where cdaudio looks for track files (the game folder).
void SetMediaFolder(const std::string& nativeFolder);

// Prints the ALSA sequencer ports MIDI can be sent to (--midi list); the
// program's exit status: 0, or 1 without a sequencer.
int ListMidiOutputs();

// The SoundFont the sequencer loads: the given file when it is set, else the
// first General MIDI SoundFont of the system. Empty when none was found.
std::string FindSoundFont(const std::string& preferred);

}  // namespace platform
