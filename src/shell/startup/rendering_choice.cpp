#include "shell/startup/rendering_choice.h"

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
bool choose_rendering() {
    if (const char* chosen = std::getenv("QT_QUICK_BACKEND")) {
        return std::string_view(chosen) == "software";
    }
    if (has_gpu_render_node()) return false;
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    return true;
}

NoOpenGlIntegration::NoOpenGlIntegration(bool software_drawing)
    : gl_integration_("QT_XCB_GL_INTEGRATION", software_drawing ? "none" : nullptr) {}

}  // namespace ostrelka::shell
