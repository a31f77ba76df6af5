// The application object: makes the frame, runs the outer message loop until
// the frame has closed, and gives the process its exit status.
#pragma once

#include <string>

namespace app {

class GameApplication {
 public:
  explicit GameApplication(std::string gameFolder);
  // Runs until the game has ended and the frame closed; returns the exit status.
  int Run();

  static constexpr const char* kName = "Kivora";

 private:
  std::string gameFolder_;
};

}  // namespace app
