"""The start page's own logic with a stand-in bridge, in headless Chromium: which address it leaves
for, given what `magaza` and `hedef` answer, how fast, and whether the machine is online. The real
program proves the same page with the real bridge in test_windows and test_offline_start."""

import json
import os
import shutil
import signal
import subprocess
from pathlib import Path

import pytest

START_PAGE = Path(os.environ.get("OSTRELKA_START_PAGE", "/nonexistent"))
CHROMIUM = shutil.which("chromium") or "chromium"

PANEL = "https://panel.localhost"

# Runs before the page's script: a bridge whose answers the case decides.
STUB = """<script>
(() => {
  const answer = (spec) => new Promise((resolve, reject) =>
    setTimeout(() => (spec.reject ? reject("reddedildi") : resolve(spec.value)), spec.after || 0));
  const cases = %(answers)s;
  if (cases !== null)
    window.ostrelka = { invoke: (command) => answer(cases[command] || { reject: true }) };
  const online = %(online)s;
  if (!online.at_start) {
    let now = false;
    Object.defineProperty(Navigator.prototype, "onLine", { get: () => now });
    if (online.target_after !== undefined)
      setTimeout(() => ostrelkaHedef(online.target), online.target_after);
    setTimeout(() => { now = true; dispatchEvent(new Event("online")); }, online.comes_after);
  }
})();
</script>
"""

ONLINE = {"at_start": True}


@pytest.mark.parametrize("answers, online, lands_on", [
    pytest.param({"magaza": {"value": False}, "hedef": {"value": None}}, ONLINE, "/panel",
                 id="no target"),
    pytest.param({"magaza": {"value": False}, "hedef": {"value": PANEL + "/gorevler"}}, ONLINE,
                 "/gorevler", id="panel target"),
    pytest.param({"magaza": {"value": False}, "hedef": {"reject": True}}, ONLINE, "/panel",
                 id="hedef refused"),
    pytest.param({"magaza": {"value": False}, "hedef": {"value": PANEL + "/gorevler", "after": 3000}},
                 ONLINE, "/panel", id="target later than the timer"),
    pytest.param(None, ONLINE, "/panel", id="no bridge"),
    pytest.param({"magaza": {"reject": True}, "hedef": {"value": PANEL + "/takvim"}}, ONLINE,
                 "/takvim", id="magaza refused"),
    pytest.param({"magaza": {"value": True}, "hedef": {"value": None}}, ONLINE,
                 "/panel?uygulama=magaza", id="store edition"),
    pytest.param({"magaza": {"value": True}, "hedef": {"value": PANEL + "/gorevler?x=1"}}, ONLINE,
                 "/gorevler?x=1&uygulama=magaza", id="store edition with a query"),
    pytest.param({"magaza": {"value": "true"}, "hedef": {"value": None}}, ONLINE, "/panel",
                 id="store flag only when exactly true"),
    pytest.param({"magaza": {"value": False}, "hedef": {"value": None}},
                 {"at_start": False, "target": PANEL + "/mesajlar", "target_after": 300,
                  "comes_after": 1500}, "/mesajlar", id="offline, then a link, then online"),
])
def test_start_page_leaves_for(panel, tmp_path, answers, online, lands_on):
    assert START_PAGE.is_file(), "set OSTRELKA_START_PAGE to the built start page (ctest does)"
    page = START_PAGE.read_text(encoding="utf-8")
    stub = STUB % {"answers": json.dumps(answers), "online": json.dumps(online)}
    probe = tmp_path / "index.html"
    probe.write_text(page.replace("<script>", stub + "<script>", 1), encoding="utf-8")

    browser = subprocess.Popen(
        [CHROMIUM, "--headless=new", "--no-sandbox", "--disable-gpu", "--no-first-run",
         "--ignore-certificate-errors", f"--user-data-dir={tmp_path / 'profile'}", probe.as_uri()],
        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
    try:
        landed = panel.wait_load(timeout=60)
    finally:
        os.killpg(browser.pid, signal.SIGKILL)
        browser.wait()

    assert landed["url"] == PANEL + lands_on
    assert landed["gecmis"] == 1, "the start page replaced itself"
