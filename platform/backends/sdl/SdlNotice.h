// The player's short notices (ShowNotice) as the SDL presenter draws them:
// a line of text on a dark band in the picture's lower left corner, drawn
// over the scaled picture at the window's own resolution, fading out after
// about two seconds. The game's picture underneath is never touched.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>

namespace platform::detail {

class SdlNotice {
 public:
  static constexpr uint32_t kShowMs = 2000;  // fully shown
  static constexpr uint32_t kFadeMs = 500;   // then fading out

  ~SdlNotice() { Forget(); }

  void Show(const std::string& utf8, uint32_t nowMs);
  // Whether the next frame must be drawn for the notice: it shows, fades, or
  // has just ended and must be taken off.
  bool NeedsFrame(uint32_t nowMs) const;
  // Draws it over the picture drawn into box (window pixels).
  void Draw(SDL_Renderer* renderer, const SDL_Rect& box, uint32_t nowMs);
  // The texture is gone with the renderer's device.
  void Forget();

  // 0..255: how much of the notice shows at a time.
  static int Opacity(uint32_t sinceMs);

 private:
  bool Build(SDL_Renderer* renderer, int unit);

  std::string text_;
  uint32_t since_ = 0;
  bool active_ = false;
  bool drawn_ = false;  // the last frame showed it
  SDL_Texture* texture_ = nullptr;
  int textureUnit_ = 0;
  int width_ = 0, height_ = 0;
};

}  // namespace platform::detail
