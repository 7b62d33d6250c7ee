// The program's own question before a page with unsaved work is left: the engine asks it where a
// page's beforeunload handler wants it (only after the user has interacted with the page).
#pragma once

#include <QString>

class QWidget;

namespace ostrelka::shell {

// The engine hands its leave-page question to the page as a confirm() with this fixed text.
bool is_leave_page_question(const QString& message);

// Asks, in Turkish, whether to leave the page; true for leave. Stay is the default answer, so a
// stray Return loses nothing.
bool ask_to_leave_page(QWidget* parent);

}  // namespace ostrelka::shell
