// Shows a file to the user in its folder.
#pragma once

#include <QString>

namespace ostrelka::shell {

// Asks the desktop's file manager (`org.freedesktop.FileManager1` `ShowItems`) to open the folder
// with the file selected; where no file manager answers, hands the folder to the desktop's default
// handler. Event-loop thread; returns at once.
void show_in_folder(const QString& path);

}  // namespace ostrelka::shell
