// How pages and windows are drawn, chosen before the application object exists.
#pragma once

namespace ostrelka::shell {

// Software drawing where the machine has no GPU to draw with; OpenGL otherwise.
void choose_rendering();

}  // namespace ostrelka::shell
