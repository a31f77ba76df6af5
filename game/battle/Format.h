// printf-style formatting into a std::string, for the game's CP932 texts.
#pragma once

#include <string>

namespace battle {

[[gnu::format(printf, 1, 2)]] std::string Format(const char* format, ...);

}  // namespace battle
