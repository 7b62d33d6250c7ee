"""The pages the development panel shows: bridge buttons on every section page, plus pages that
open windows, offer downloads, lead to the sign-in host and embed a frame of another origin."""

import html
import json
from pathlib import Path

PAGE_KIT = (Path(__file__).resolve().parent / "page_kit.js").read_text()

SECTION_PATHS = ["/panel", "/profil", "/gorevler", "/takvim", "/gorev-takvimi", "/mesajlar",
                 "/musteriler", "/bildirimler"]
SPECIAL_PATHS = ["/pencereler", "/indirmeler", "/giris", "/cerceve", "/korumali"]
GOOGLE_SIGN_IN = "https://accounts.google.com/ServiceLogin"
SIGN_IN_REDIRECT_PATH = "/giris/yonlendir"
# A page behind HTTP basic authentication, with fixed development credentials.
PROTECTED_PATH = "/korumali"
PROTECTED_USER = "gelistirici"
PROTECTED_PASSWORD = "gizli-parola"
PROTECTED_REALM = "gelistirme paneli"
UNAUTHORIZED_TITLE = "401 · giriş gerekli"

STYLE = """
body { font: 15px/1.5 sans-serif; margin: 24px; background: #faf7f3; color: #1d1a2c; }
nav a { margin-right: 10px; }
button { margin: 3px; padding: 6px 12px; border: 0; border-radius: 999px; background: #6a52e3;
         color: white; font: inherit; cursor: pointer; }
section { margin-top: 18px; }
#cevaplar { font-family: monospace; }
iframe { width: 100%; height: 260px; border: 1px solid #ccc; }
"""


def _bridge_buttons(panel_root, website_root):
    calls = [
        ("bildir", {"baslik": "Geliştirme paneli", "metin": "Deneme bildirimi"}),
        ("rozet", {"sayi": 3}),
        ("rozet", {"sayi": 0}),
        ("pencere", {"url": panel_root + "/takvim"}),
        ("tarayici", {"url": website_root + "/"}),
        ("bosta", {}),
        ("hedef", {}),
        ("magaza", {}),
        ("guncelle", {}),
        ("surum", {}),
    ]
    buttons = "\n".join(
        f'<button type="button" data-komut="{name}" data-args="{html.escape(json.dumps(args))}">'
        f"{name} {html.escape(json.dumps(args, ensure_ascii=False)) if args else ''}</button>"
        for name, args in calls
    )
    return f'<section><h2>Köprü</h2>{buttons}<ol id="cevaplar"></ol></section>'


def _windows_section(panel_root, website_root):
    opens = [
        ("panel sayfası", f"window.open({json.dumps(panel_root + '/mesajlar')})"),
        ("yabancı site", f"window.open({json.dumps(website_root + '/haber')})"),
        ("about:blank", "const w = window.open('about:blank'); if (w) w.document.write('boş');"),
        ("panel, küçük pencere",
         f"window.open({json.dumps(panel_root + '/bildirimler')}, '_blank', 'width=300,height=200')"),
    ]
    buttons = "\n".join(
        f'<button type="button" onclick="{html.escape(script)}; '
        f"gelistirmePaneli.rapor({{tur: 'pencere-istendi', ne: {html.escape(json.dumps(label))}}})\">"
        f"{html.escape(label)}</button>"
        for label, script in opens
    )
    links = (
        f'<p><a id="panel-bos-hedef" href="{panel_root}/gorevler" target="_blank">panel, target=_blank</a> · '
        f'<a id="yabanci-bos-hedef" href="{website_root}/haber" target="_blank">yabancı, target=_blank</a> · '
        f'<a id="panel-baglanti" href="{panel_root}/takvim">panel</a> · '
        f'<a id="yabanci-baglanti" href="{website_root}/haber">yabancı</a> (ctrl/shift ile tıklayın)</p>'
    )
    return f"<section><h2>Pencereler</h2>{buttons}{links}</section>"


def _downloads_section():
    return (
        "<section><h2>İndirmeler</h2>"
        '<p><a id="rapor" href="/indir/rapor.pdf">rapor.pdf</a> · '
        '<a id="adsiz" href="/indir/adsiz">adı verilmeyen dosya</a> · '
        f'<a id="yavas" href="{SLOW_DOWNLOAD_PATH}">yavaş indirme (4 MB, 4 saniye)</a> · '
        f'<a id="yavas-boyutsuz" href="{SLOW_DOWNLOAD_PATH}?boyut=gizli">boyutu bilinmeyen yavaş indirme</a>'
        '</p></section>'
    )


def _sign_in_section():
    return (
        "<section><h2>Google ile giriş</h2>"
        f'<p><a id="giris-baglanti" href="{GOOGLE_SIGN_IN}">bağlantı</a> · '
        f'<a id="giris-yonlendirme" href="{SIGN_IN_REDIRECT_PATH}">yönlendirme</a></p></section>'
    )


def _frame_section(website_root):
    return f'<section><h2>Başka kökenden çerçeve</h2><iframe src="{website_root}/cerceve-ici"></iframe></section>'


def _protected_section():
    return (
        "<section><h2>Korumalı sayfa</h2>"
        f"<p>HTTP temel kimlik doğrulamasıyla açıldı (kullanıcı <code>{PROTECTED_USER}</code>).</p>"
        "</section>"
    )


def render_unauthorized():
    """What /korumali answers without the right credentials: a page of its own, so a test sees the
    401 answer load."""
    return f"""<!doctype html>
<html lang="tr"><head><meta charset="utf-8"><title>{html.escape(UNAUTHORIZED_TITLE)}</title>
<style>{STYLE}</style></head>
<body><h1 id="yol">{html.escape(UNAUTHORIZED_TITLE)}</h1>
<p>Bu sayfa kullanıcı adı ve parola ister.</p>
<script>{PAGE_KIT}</script>
</body></html>
"""


def render_page(path, panel_root, website_root):
    """The HTML of any page path: section pages get the bridge buttons, special pages more."""
    extras = {
        "/pencereler": _windows_section(panel_root, website_root),
        "/indirmeler": _downloads_section(),
        "/giris": _sign_in_section(),
        "/cerceve": _frame_section(website_root),
        PROTECTED_PATH: _protected_section(),
    }.get(path, "")
    links = " ".join(f'<a href="{p}">{p}</a>' for p in SECTION_PATHS + SPECIAL_PATHS)
    title = html.escape(path)
    return f"""<!doctype html>
<html lang="tr"><head><meta charset="utf-8"><title>{title} · geliştirme paneli</title>
<style>{STYLE}</style></head>
<body><nav>{links}</nav>
<h1 id="yol">{title}</h1>
{_bridge_buttons(panel_root, website_root)}
{extras}
<script>{PAGE_KIT}</script>
</body></html>
"""


# A tiny but well-formed PDF, so a downloaded rapor.pdf opens in any viewer.
REPORT_PDF = b"""%PDF-1.4
1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj
2 0 obj << /Type /Pages /Kids [3 0 R] /Count 1 >> endobj
3 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] >> endobj
trailer << /Root 1 0 R >>
%%EOF
"""
UNNAMED_DOWNLOAD = b"adi verilmeyen indirme\n"

# A download that streams evenly over a few seconds, so its progress can be watched.
SLOW_DOWNLOAD_PATH = "/indir/yavas"
SLOW_DOWNLOAD_BYTES = 4 * 1000 * 1000
SLOW_DOWNLOAD_SECONDS = 4.0


def slow_download_body(size):
    pattern = bytes(range(256))
    return (pattern * (size // len(pattern) + 1))[:size]
