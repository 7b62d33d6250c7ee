"""What pages ask of the program besides the bridge: device and location permissions are refused at
once, a site's sign-in request asks the user in a dialog typed into on the X server, and sounds may
play before the first click."""

import base64
import os
import struct
import subprocess

import pytest

from harness import wait_for

PROTECTED = "/korumali"
USER, PASSWORD = "gelistirici", "gizli-parola"  # the development panel's fixed credentials
UNAUTHORIZED_TITLE = "401 · giriş gerekli"

# Each request settles or is reported as "yanıtsız" after a second.
SETTLE_REQUESTS = """
    const settle = (promise) => Promise.race([
        promise.then(() => "verildi",
                     (error) => error.name || ["", "PERMISSION_DENIED", "POSITION_UNAVAILABLE",
                                               "TIMEOUT"][error.code]),
        new Promise((resolve) => setTimeout(() => resolve("yanıtsız"), 1000)),
    ]);
    const media = (constraints) => settle(navigator.mediaDevices.getUserMedia(constraints));
    const place = () => new Promise((resolve, reject) =>
        navigator.geolocation.getCurrentPosition(resolve, reject));
    return {
        kamera: await media({video: true}),
        mikrofon: await media({audio: true}),
        ikisi: await media({audio: true, video: true}),
        konum: await settle(place()),
    };
"""


@pytest.fixture
def started(start_on_panel):
    # Fake capture devices: with none at all, the engine answers NotFoundError without asking.
    return start_on_panel(
        environment={"QTWEBENGINE_CHROMIUM_FLAGS": "--use-fake-device-for-media-stream"})


def xdotool(x11, *arguments):
    subprocess.run(["xdotool", *arguments], env=dict(os.environ, DISPLAY=x11.display), check=True)


def wait_sign_in_dialog(program, x11, known):
    """The program's new top-level window besides `known`: the sign-in dialog."""
    def new_window():
        found = [w for w in program.windows(x11) if w not in known]
        return found[0] if len(found) == 1 else None
    return wait_for(new_window, lambda: f"the sign-in dialog; windows: {program.windows(x11)}")


def sign_in(x11, dialog, user, password):
    x11.focus(dialog)
    xdotool(x11, "type", "--delay", "20", user)
    xdotool(x11, "key", "Tab")
    xdotool(x11, "type", "--delay", "20", password)
    xdotool(x11, "key", "Return")


def files_holding(root, secret):
    return [path for path in root.rglob("*") if path.is_file() and secret in path.read_bytes()]


def test_device_and_location_requests_are_refused_at_once(panel, started):
    _, page, _ = started
    result = panel.run(page, SETTLE_REQUESTS)
    assert result["ok"], result
    assert result["value"] == {"kamera": "NotAllowedError", "mikrofon": "NotAllowedError",
                               "ikisi": "NotAllowedError", "konum": "PERMISSION_DENIED"}


def test_a_page_behind_basic_authentication_loads_after_signing_in(panel, started, x11, home):
    program, page, window = started
    since = panel.last_seq()
    panel.run(page, f"setTimeout(() => location.assign('{PROTECTED}'), 0);")
    dialog = wait_sign_in_dialog(program, x11, [window])
    assert x11.title(dialog) == "Giriş: panel.localhost"

    sign_in(x11, dialog, USER, PASSWORD)
    loaded = panel.wait_load(since=since, path=PROTECTED)
    assert loaded["baslik"] != UNAUTHORIZED_TITLE
    assert program.wait_windows(x11, 1) == [window]

    assert program.close_all_windows(x11) == 0
    assert PASSWORD not in program.stderr()
    assert not files_holding(home.root, PASSWORD.encode())


def test_a_refused_password_asks_again_and_cancelling_shows_the_401_page(panel, started, x11):
    program, page, window = started
    since = panel.last_seq()
    panel.run(page, f"setTimeout(() => location.assign('{PROTECTED}'), 0);")
    first = wait_sign_in_dialog(program, x11, [window])
    sign_in(x11, first, USER, "yanlis-parola")

    again = wait_sign_in_dialog(program, x11, [window, first])
    x11.press(again, "Escape")
    loaded = panel.wait_load(since=since, path=PROTECTED)
    assert loaded["baslik"] == UNAUTHORIZED_TITLE
    assert program.wait_windows(x11, 1) == [window]
    # The typed pair went to the server once; cancelling sent nothing more.
    wrong = "Basic " + base64.b64encode(f"{USER}:yanlis-parola".encode()).decode()
    assert [request["headers"].get("authorization")
            for request in panel.requests(path=PROTECTED)] == [None, wrong]


def silence_wav(seconds=0.1, rate=8000):
    """A short silent WAV file (mono, 16 bit) as a data address."""
    samples = b"\0\0" * int(seconds * rate)
    header = (b"RIFF" + struct.pack("<I", 36 + len(samples)) + b"WAVEfmt "
              + struct.pack("<IHHIIHH", 16, 1, 1, rate, rate * 2, 2, 16)
              + b"data" + struct.pack("<I", len(samples)))
    return "data:audio/wav;base64," + base64.b64encode(header + samples).decode()


PLAY = f"try {{ await new Audio({silence_wav()!r}).play(); return 'played'; }} catch (e) {{ return e.name; }}"


def test_a_sound_plays_before_the_first_click_in_every_window(panel, started):
    _, main_page, _ = started
    assert panel.run(main_page, PLAY)["value"] == "played"
    since = panel.last_seq()
    assert panel.invoke(main_page, "pencere", {"url": panel.panel_url("/takvim")})["ok"]
    second_page = panel.wait_load(since=since, url=panel.panel_url("/takvim"))
    assert panel.run(second_page, PLAY)["value"] == "played"
