"""Self-update from a panel page: the `guncelle` command against the development panel's update
host, with packages signed by the real minisign and a recording xdg-open."""

import os
import re
import subprocess

import pytest

CURRENT_VERSION = "2.5.0"
NEWER_VERSION = "2.6.0"


def platform_keys():
    """The keys the program looks for, most specific first; the build records its installer kind."""
    kind = os.environ.get("OSTRELKA_INSTALLER_KIND", "deb")
    return (["linux-x86_64-deb"] if kind != "unknown" else []) + ["linux-x86_64"]


@pytest.fixture
def deb_package(tmp_path):
    """A small real Debian package of the newer version, built with dpkg-deb."""
    tree = tmp_path / "paket"
    (tree / "DEBIAN").mkdir(parents=True)
    (tree / "usr" / "share" / "doc" / "ostrelka").mkdir(parents=True)
    (tree / "usr" / "share" / "doc" / "ostrelka" / "README").write_text("sürüm 2.6.0\n")
    (tree / "DEBIAN" / "control").write_text(
        f"Package: ostrelka\nVersion: {NEWER_VERSION}\nArchitecture: amd64\n"
        "Maintainer: Dorvane <destek@dorvane.example>\nDescription: Ostrelka test paketi\n")
    built = tmp_path / "ostrelka.deb"
    subprocess.run(["dpkg-deb", "--root-owner-group", "--build", str(tree), str(built)],
                   check=True, stdout=subprocess.DEVNULL)
    return built.read_bytes()


@pytest.fixture
def temp_folder(tmp_path):
    folder = tmp_path / "tmp"
    folder.mkdir()
    return folder


@pytest.fixture
def panel_page(ostrelka, panel, temp_folder):
    program = ostrelka(environment={"TMPDIR": str(temp_folder)})
    page = panel.wait_load(url=panel.panel_url("/panel"))
    page["program"] = program
    return page


def serve_manifest(panel, manifest):
    panel.set_response(panel.hosts["update"], "/guncelleme.json", body=manifest)


def manifest_for(package, platform="linux-x86_64", version=NEWER_VERSION):
    return {"version": version, "notes": "Yenilikler",
            "platforms": {platform: {"url": package["url"], "signature": package["signature"]}}}


def rejection(answer):
    assert answer["ok"] is False, answer
    return answer["error"]


def test_an_equal_version_answers_false(panel, panel_page):
    serve_manifest(panel, {"version": CURRENT_VERSION, "platforms": {}})
    assert panel.invoke(panel_page, "guncelle") == {"ok": True, "value": False}


def test_no_content_answers_false_without_asking_the_website(panel, panel_page):
    panel.set_response(panel.hosts["update"], "/guncelleme.json", status=204)
    assert panel.invoke(panel_page, "guncelle", {"yok sayilir": 1}) == {"ok": True, "value": False}
    asked = [entry["host"] for entry in panel.requests() if "guncelleme.json" in entry["path"]]
    assert asked == [panel.hosts["update"]]


def test_a_newer_version_without_this_platform_names_the_keys_tried(panel, panel_page):
    package = panel.add_package("paket.deb", version=NEWER_VERSION)
    serve_manifest(panel, manifest_for(package, platform="darwin-aarch64"))
    keys = ", ".join(f'"{key}"' for key in platform_keys())
    assert rejection(panel.invoke(panel_page, "guncelle")) == (
        f"Güncelleme denetlenemedi: None of the fallback platforms `[{keys}]` were found in the "
        "response `platforms` object")


def test_a_tampered_package_is_refused_and_nothing_is_written(panel, panel_page, deb_package,
                                                              temp_folder, home):
    package = panel.add_package("paket.deb", content=deb_package)
    tampered = bytearray(deb_package)
    tampered[-1] ^= 0x01
    panel.set_response(panel.hosts["update"], "/paket/paket.deb", body_bytes=bytes(tampered),
                       content_type="application/octet-stream")
    serve_manifest(panel, manifest_for(package))

    assert rejection(panel.invoke(panel_page, "guncelle")) == (
        "Güncelleme indirilemedi: The signature verification failed")
    assert list(temp_folder.iterdir()) == []
    assert home.xdg_open_calls() == []
    assert panel_page["program"].running


def test_a_newer_signed_package_is_handed_to_the_installer_and_the_program_ends(
        panel, panel_page, deb_package, temp_folder, home):
    package = panel.add_package("paket.deb", content=deb_package,
                                trusted_comment=f"timestamp:1767225600\tversion:{NEWER_VERSION}")
    serve_manifest(panel, manifest_for(package, platform=platform_keys()[0],
                                       version=f"v{NEWER_VERSION}"))

    # The promise never settles: the program ends once the installer has the package.
    panel.run(panel_page, 'invoke("guncelle", null); return "istendi";')
    assert panel_page["program"].wait_exit(timeout=60) == 0

    folders = list(temp_folder.iterdir())
    assert len(folders) == 1
    assert re.fullmatch(r"Ostrelka-2\.6\.0-updater-[A-Za-z0-9]{6}", folders[0].name)
    installer = folders[0] / "Ostrelka-2.6.0-installer.deb"
    assert installer.read_bytes() == deb_package
    assert home.xdg_open_calls() == [[str(installer)]]
    assert not home.placement_file.exists(), "this exit does not save window placement"
