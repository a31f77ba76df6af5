// Whether a translated text fits where the player shows it, measured with
// the player's own window font in both text looks, `$` codes expanded to the
// longest values the game can give them.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tools/texts/GameTexts.h"

namespace texts {

// The names the `$` codes can insert, taken from the game as translated.
struct LongestValues {
  std::vector<std::string> heroNames;  // Shift-JIS, the eight heroes
  std::string currency;
};

class FitChecker {
 public:
  FitChecker();
  ~FitChecker();
  // Why cp932 does not fit where `text` is shown, or nullopt when it does.
  std::optional<std::string> Check(const GameText& text, const std::string& cp932,
                                   const LongestValues& values) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace texts
