// tests/support/PictureHostRun.h
// Runs the program headless behind the picture host, the way the real
// program's front end does, for tests of what the host makes of a run.
#pragma once

#include "host/PictureHost.h"
#include "pc/Machine.h"

#include <string>
#include <vector>

namespace testing_support {

/// Runs the program's entry with `arguments` on a fresh machine built from
/// `config`, behind a picture host made from `setup` that passes on to
/// `inner` (may be null); finishes the host after the run and returns the
/// exit status.
int runWithPictureHost(host::PictureHost::Setup setup, const pc::MachineConfig& config,
                       std::vector<std::string> arguments, pc::MachineHost* inner = nullptr);

} // namespace testing_support
