#!/usr/bin/python3
"""The include check finds includes that point sideways or up, also into folders whose names hold
digits (win32/), in a throwaway source tree."""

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
             "web/a.cpp: web/ (core services) includes win32/ (platform layers"),
            ("the Win32 layer includes the Qt shell", {"win32/a.cpp": '#include "shell/b.h"\n'},
             "win32/a.cpp: win32/ (platform layers: the Qt shell, the Win32 layer) includes shell/"),
            ("a folder no layer holds", {"web/a.cpp": '#include "w1n/b.h"\n'},
             "web/a.cpp: includes w1n/, which belongs to no layer"),
        ]
        for name, files, expected in cases:
            with self.subTest(name):
                status, output = check(files)
                self.assertEqual(status, 1, output)
                self.assertIn(expected, output)

    def test_includes_that_point_down_pass(self):
        status, output = check({"win32/a.cpp": '#include "links/b.h"\n#include "win32/c.h"\n',
                                "links/b.h": '#include "url/u.h"\n'})
        self.assertEqual(status, 0, output)


if __name__ == "__main__":
    unittest.main(verbosity=2)
