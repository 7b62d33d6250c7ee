// How pages and windows are drawn, chosen before the application object exists.
#pragma once

#include "shell/common/default_variable.h"

namespace ostrelka::shell {

// Software drawing where the machine has no GPU to draw with; OpenGL otherwise. Answers whether
// drawing is in software.
bool choose_rendering();

// While it lives, and only where drawing is in software, Qt's X11 platform plugin loads no OpenGL
// integration: that would load the CPU's OpenGL emulation (Mesa with LLVM) for nothing. It is made
// around the application object's construction alone, so programs started later choose for
// themselves; a choice of the user's wins.
class NoOpenGlIntegration {
  public:
    explicit NoOpenGlIntegration(bool software_drawing);

  private:
    DefaultVariable gl_integration_;
};

}  // namespace ostrelka::shell
