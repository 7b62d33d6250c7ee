"""Printing a page: the page's window.print() and the window's Ctrl+P open the desktop's print
dialog; with no printer on the machine it offers "print to file" as PDF, in the home folder under
the page's title (a "/" in it names no other folder). Accepting it with Return writes a PDF that
holds the page's text; Escape cancels and writes nothing."""

import subprocess

from harness import wait_for

# No print server: the dialog's choice is the PDF file, whatever the machine has.
NO_PRINTERS = {"CUPS_SERVER": "/nonexistent/cups.sock"}
TITLE = "Haftalık rapor 1/2"
TEXT = "Teslim edilen görevler: on iki"


def start(start_on_panel, panel):
    program, page, window = start_on_panel(environment=NO_PRINTERS)
    script = f"document.title = {TITLE!r}; document.body.innerHTML = '<h1>' + {TEXT!r} + '</h1>';"
    assert panel.run(page, script + "return 1;")["ok"]
    return program, page, window


def wait_dialog(program, x11, window):
    def dialog():
        found = [w for w in program.windows(x11) if w != window]
        return found[0] if len(found) == 1 else None
    return wait_for(dialog, "the print dialog")


def pdfs(home):
    return sorted(home.root.rglob("*.pdf"))


def test_the_pages_print_writes_a_pdf_with_its_text(panel, x11, home, start_on_panel):
    program, page, window = start(start_on_panel, panel)
    assert panel.run(page, "setTimeout(() => window.print()); return 1;")["ok"]
    dialog = wait_dialog(program, x11, window)
    assert x11.title(dialog) == "Yazdır"
    x11.press(dialog, "Return")

    [written] = wait_for(lambda: pdfs(home), "the PDF file")
    assert written == home.root / "Haftalık rapor 1-2.pdf"
    wait_for(lambda: TEXT in subprocess.run(["pdftotext", str(written), "-"], capture_output=True,
                                            text=True).stdout, "the page's text in the PDF")
    program.wait_windows(x11, 1)


def test_a_cancelled_dialog_prints_nothing(panel, x11, home, start_on_panel):
    program, page, window = start(start_on_panel, panel)
    x11.press(window, "ctrl+p")
    dialog = wait_dialog(program, x11, window)
    x11.press(dialog, "Escape")
    program.wait_windows(x11, 1)
    # The window is the program's again: a page script runs, and nothing was written.
    assert panel.run(page, "return 1;")["ok"]
    assert pdfs(home) == []
