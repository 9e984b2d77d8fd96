# Drives the running program over the accessibility bus, as a screen reader
# and its user would: finds the main window, its menus and the script
# editor, types into the editor and listens to what the reader is told.
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

failures = []


def check(condition, what):
    print(("ok    " if condition else "FAIL  ") + what)
    if not condition:
        failures.append(what)


def children(acc):
    try:
        return [acc.getChildAtIndex(i) for i in range(acc.childCount)]
    except Exception:
        return []


def find_all(acc, pred, depth=0, found=None):
    found = [] if found is None else found
    if acc is None or depth > 14:
        return found
    try:
        if pred(acc):
            found.append(acc)
    except Exception:
        pass
    for child in children(acc):
        find_all(child, pred, depth + 1, found)
    return found


def role(acc):
    return acc.getRole()


def wait_for(getter, seconds):
    end = time.time() + seconds
    while time.time() < end:
        value = getter()
        if value:
            return value
        time.sleep(0.2)
    return getter()


def program():
    desktop = pyatspi.Registry.getDesktop(0)
    for app in children(desktop):
        if app is not None and app.name and app.name.lower().startswith("veltrano"):
            return app
    return None


app = wait_for(program, 30)
check(app is not None, "the program is on the accessibility bus")
if app is None:
    sys.exit(1)

# Every window of the program is a child of the application; the main
# window is the one frame named Veltrano.
frames = wait_for(lambda: [w for w in children(app) if role(w) == pyatspi.ROLE_FRAME and w.name == "Veltrano"], 20)
check(len(frames) == 1, "one main window named Veltrano")
main = frames[0] if frames else app

menus = [m.name for m in find_all(main, lambda a: role(a) == pyatspi.ROLE_MENU_BAR)[:1]
         for m in children(m)] if find_all(main, lambda a: role(a) == pyatspi.ROLE_MENU_BAR) else []
expected = ["Datei", "Imports", "Events", "Event Variablen", "Befehle", "Tutorials", "Addons",
            "Sonstiges", "Kontakt", "?"]
check(menus == expected, "the menu bar reads %s" % menus)

editors = find_all(main, lambda a: role(a) == pyatspi.ROLE_TEXT
                   and a.getState().contains(pyatspi.STATE_MULTI_LINE))
check(len(editors) == 1, "one multi-line text: the script editor")
if not editors:
    sys.exit(1)
editor = editors[0]
text = editor.queryText()
check(text.characterCount == 0, "the new script is empty")

inserted = []
pyatspi.Registry.registerEventListener(
    lambda e: inserted.append((e.detail1, e.any_data)) if e.source == editor else None,
    "object:text-changed:insert")

# Into the script: the search field has the focus at start-up. The reader
# puts text with umlauts in (its own way of editing), the user types after it.
editor.queryComponent().grabFocus()
# Keys typed before the editor has the focus would land in the search field,
# which happens on a loaded machine: wait until the reader sees it focused.
check(wait_for(lambda: editor.getState().contains(pyatspi.STATE_FOCUSED), 10),
      "the script editor takes the focus")
given = "Gr\u00fc\u00dfe "
check(editor.queryEditableText().insertText(0, given, len(given)), "the reader can insert text")
text = editor.queryText()
text.setCaretOffset(len(given))
typed = "x = 1"
subprocess.run(["xdotool", "type", "--delay", "40", typed], check=True)
# The reader's events arrive through its main loop.
context = GLib.MainContext.default()
end = time.time() + 10
while time.time() < end and len(inserted) < 1 + len(typed):
    context.iteration(False) or time.sleep(0.05)

whole = given + typed
text = editor.queryText()
check(text.getText(0, -1) == whole, "the reader reads the script: %r" % text.getText(0, -1))
check(text.caretOffset == len(whole), "the caret is after it (offset %d)" % text.caretOffset)
expected = [(0, given)] + [(len(given) + i, c) for i, c in enumerate(typed)]
check(inserted == expected, "each change is announced at its character offset: %r" % inserted)

sys.exit(1 if failures else 0)
