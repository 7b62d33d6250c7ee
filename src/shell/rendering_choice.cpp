#include "shell/rendering_choice.h"

#include <QQuickWindow>
#include <QSGRendererInterface>

#include <cstdlib>
#include <filesystem>
#include <string_view>

namespace ostrelka::shell {
namespace {

// A GPU that programs may draw with shows up as a DRM render node.
bool has_gpu_render_node() {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error)) {
        if (std::string_view(entry.path().filename().native()).starts_with("renderD")) return true;
    }
    return false;
}

}  // namespace

// Without a GPU (virtual machines, remote and headless displays) OpenGL is emulated on the CPU:
// the window's scene and the web engine's compositor then start faster and hold far less memory
// when they draw in software from the start. A backend the user chose wins.
void choose_rendering() {
    if (std::getenv("QT_QUICK_BACKEND") || has_gpu_render_node()) return;
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
}

}  // namespace ostrelka::shell
