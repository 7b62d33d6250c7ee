"""The recording xdg-open put first on the program's PATH: it opens nothing and appends each call's
arguments to a file as one JSON line."""

from pathlib import Path

SCRIPT = """#!/usr/bin/python3
import json, os, sys, time
with open({record!r}, "a", encoding="utf-8") as record:
    record.write(json.dumps({{"args": sys.argv[1:], "time": time.time(), "ppid": os.getppid()}},
                            ensure_ascii=False) + "\\n")
"""


def install(bin_dir: Path, record: Path):
    """Writes bin_dir/xdg-open recording into `record` (an absolute path baked into the script, so a
    scrubbed environment cannot send the record elsewhere)."""
    bin_dir.mkdir(parents=True, exist_ok=True)
    script = bin_dir / "xdg-open"
    script.write_text(SCRIPT.format(record=str(record)))
    script.chmod(0o755)
    return script

