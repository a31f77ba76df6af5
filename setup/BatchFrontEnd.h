// kivora-setup --batch: the installer page run from a terminal. The status
// lines are printed in UTF-8 and disk changes are asked for on standard input.
#pragma once

#include <iosfwd>
#include <string>

#include "setup/SetupDialog.h"

namespace setup {

struct BatchOptions {
  std::string destination;  // empty = the default folder
  bool registerOnly = false;
};

// Runs the whole installation; returns the process exit status (0 when the
// game was installed or registered).
int RunBatch(const BatchOptions& options, SetupEnvironment env, std::istream& in, std::ostream& out,
             std::ostream& err);

}  // namespace setup
