// The movie command of event scripts and what goes around the movie: the
// music saved and stopped, the sound device released for the movie and the
// sound system made again afterwards, the black screen of a movie on black,
// the palette brought back.
#pragma once

#include <cstdint>
#include <string_view>

#include "game/events/Pictures.h"

namespace events {

// Movie command flags (b): bit 2 on black; the others go to the movie
// window (bit 0 scaled, bits 4..7 the placement).
constexpr uint32_t kMovieOnBlack = 0x04;

// Command 0x0E: the movie file named by the text (CP932) with the flags b.
// Returns when the movie has ended or a confirm broke it off. A missing file
// does nothing; a movie that cannot be opened shows "avi open" and the
// command waits for a confirm.
void PlayMovie(game::GameState& state, const game::GameData& data, PictureHost& host,
               std::string_view cp932Name, uint32_t flags);

// The game window's side of the movie's end, for WM_USER + 4 with wParam 2
// and for MM_MCINOTIFY while a movie plays (hand it the notification before
// the music does): destroys the movie window, empties the slot and sets the
// ConfirmFlag. False when no movie window was open.
bool CloseMovie(PictureHost& host);

// The end of a script with the movie window still open: it goes, the sound
// system is made again and the current music played again by name; the
// message window becomes translucent again.
void CloseMovieAtScriptEnd(PictureHost& host);

}  // namespace events
