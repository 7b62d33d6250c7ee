#!/ usr / bin / python3
"""The include check finds includes that point sideways or up, also into folders whose names hold
digits (win32/) and between the shell's rooms, in a throwaway source tree."""

import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

CHECK = Path(__file__).resolve().parents[2] / "scripts" / "check-include-layers"


def check(files):
    with tempfile.TemporaryDirectory() as folder:
        for name, text in files.items():
            path = Path(folder) / name
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_text(text)
        result = subprocess.run([sys.executable, str(CHECK), folder], capture_output=True,
                                text=True)
        return result.returncode, result.stdout.replace(folder + "/", "")


class IncludeLayers(unittest.TestCase):
    def test_wrong_includes_are_named(self):
        cases = [
            ("core includes the Win32 layer", {"web/a.cpp": '#include "win32/b.h"\n'},
             "web/a.cpp: web/ (core services) includes win32/ (system layers"),
            ("the Win32 layer includes the Qt shell", {"win32/a.cpp": '#include "shell/b.h"\n'},
             "win32/a.cpp: win32/ (system layers: Linux, Win32) includes shell/"),
            ("a folder no layer holds", {"web/a.cpp": '#include "w1n/b.h"\n'},
             "web/a.cpp: includes w1n/, which belongs to no layer"),
            ("a page part includes the window", {"shell/page/a.cpp": '#include "shell/window/b.h"\n'},
             "shell/page/a.cpp: shell/page (the web page and its bridge endpoint) includes "
             "shell/window (the window and what acts on its page), which is not below it"),
            ("a window part includes the shell's own folder",
             {"shell/window/a.cpp": '#include "shell/qt_shell.h"\n'},
             "shell/window/a.cpp: shell/window (the window and what acts on its page) includes "
             "shell/. (the shell as the core sees it)"),
            ("a room the shell does not have", {"shell/misc/a.cpp": '#include "shell/common/b.h"\n'},
             "shell/misc/a.cpp: the room shell/misc/ is not one of the shell's rooms"),
        ]
        for name, files, expected in cases:
            with self.subTest(name):
                status, output = check(files)
                self.assertEqual(status, 1, output)
                self.assertIn(expected, output)

    def test_includes_that_point_down_pass(self):
        status, output = check({"win32/a.cpp": '#include "links/b.h"\n#include "win32/c.h"\n',
                                "links/b.h": '#include "url/u.h"\n',
                                "shell/startup/a.cpp": '#include "shell/qt_shell.h"\n',
                                "shell/qt_shell.h": '#include "shell/window/w.h"\n',
                                "shell/window/w.h": '#include "shell/page/p.h"\n'})
        self.assertEqual(status, 0, output)


if __name__ == "__main__":
    unittest.main(verbosity=2)
