"""Works the main window's controls as a user does, finding each by its role and name
in the table of accessible controls: a click in its middle, keys typed into it, its text
read back.
  controls.py TABLE VERB ROLE NAME [TEXT]
      over AT-SPI, as a screen reader finds them, for a program with Qt's accessibility
      bridge on, on the caller's session bus
  controls.py --places PLACES WINDOW LEFT TOP TABLE VERB ROLE NAME [TEXT]
      at their places in the form (PLACES, made by the build from the form's .ui) in
      the X window WINDOW, whose client area starts LEFT and TOP pixels in: for a
      program no AT-SPI client reaches (Windows' under Wine, another user's); it
      cannot read
VERB is click, type (TEXT) or read. TABLE is the build's table of accessible controls,
ROLE<TAB>NAME a line, or - where there is none (a fresh machine's first run)."""

import subprocess
import sys
import time

CAPTION = "INFORMATICA   TALVE"


def rows(path):
    with open(path, encoding="utf-8") as lines:
        return [line.rstrip("\n").split("\t") for line in lines if line.strip()]


def fail(message):
    sys.exit(f"controls.py: {message}")


def click_at(x, y, window=None):
    # No --sync: xdotool then waits for the pointer to move, for 15 s if it is there
    # already. The server takes the move and the click in order anyway.
    subprocess.run(["xdotool", "mousemove"] + (["--window", window] if window else []) +
                   [str(x), str(y), "click", "1"], check=True)


def type_text(text):
    subprocess.run(["xdotool", "type", "--delay", "20", text], check=True)


def atspi():
    import gi

    gi.require_version("Atspi", "2.0")
    from gi.repository import Atspi

    return Atspi


def main_window(seconds=20.0):
    """The program's main window as AT-SPI gives it, waiting for it to be there."""
    Atspi = atspi()
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        desktop = Atspi.get_desktop(0)
        for a in range(desktop.get_child_count()):
            app = desktop.get_child_at_index(a)
            for w in range(app.get_child_count() if app else 0):
                found = app.get_child_at_index(w)
                if found is not None and found.get_name() == CAPTION:
                    return found
        time.sleep(0.05)
    fail(f"no accessible window named {CAPTION!r}")


class AtSpiWindow:
    """The main window's controls as AT-SPI gives them."""

    def __init__(self):
        self.atspi = atspi()
        # The table's roles as AT-SPI's values: their names change between releases.
        Role = self.atspi.Role
        self.roles = {"text": Role.TEXT, "list": Role.LIST, "button": Role.PUSH_BUTTON,
                      "panel": Role.PANEL, "radio": Role.RADIO_BUTTON, "check": Role.CHECK_BOX}
        self.top = main_window()

    def control(self, role, name, seconds=20.0):
        # The window can be in the tree before its controls are: a program slowed by a
        # sanitizer answers for its window first. So wait for the one control, on the screen.
        deadline = time.monotonic() + seconds
        while True:
            matches = self.matches(role, name)
            if len(matches) > 1:
                fail(f"{len(matches)} controls {role} {name!r} on the window, not one")
            box = matches[0].get_extents(self.atspi.CoordType.SCREEN) if matches else None
            if box is not None and box.width > 0 and box.height > 0:
                return matches[0], box
            if time.monotonic() >= deadline:
                if matches:
                    fail(f"{role} {name!r} is not on the screen")
                fail(f"no control {role} {name!r} on the window")
            time.sleep(0.05)

    def matches(self, role, name):
        found = []
        pending = [self.top]
        while pending:
            node = pending.pop()
            for i in range(node.get_child_count()):
                child = node.get_child_at_index(i)
                if child is None:
                    continue
                if child.get_role() == self.roles[role] and child.get_name() == name:
                    found.append(child)
                pending.append(child)
        return found

    def click(self, role, name):
        _, box = self.control(role, name)
        click_at(box.x + box.width // 2, box.y + box.height // 2)

    def read(self, role, name):
        return self.atspi.Text.get_text(self.control(role, name)[0], 0, -1)


class FormPlaces:
    """The main window's controls at their places in the form."""

    def __init__(self, path, window, left, top):
        self.places = {(role, name): (int(x), int(y), int(w), int(h))
                       for role, name, x, y, w, h in rows(path)}
        self.window, self.left, self.top = window, int(left), int(top)

    def click(self, role, name):
        if (role, name) not in self.places:
            fail(f"{role} {name!r} has no place in the form")
        x, y, w, h = self.places[(role, name)]
        click_at(self.left + x + w // 2, self.top + y + h // 2, self.window)

    def read(self, role, name):
        fail(f"{role} {name!r} cannot be read at a place in the form")


def main():
    args = sys.argv[1:]
    if args[:1] == ["--places"] and len(args) >= 5:
        window = FormPlaces(*args[1:5])
        args = args[5:]
    else:
        window = None
    if len(args) < 4 or args[1] not in ("click", "type", "read") or (len(args) == 5) != (args[1] == "type"):
        sys.exit(__doc__)
    table, verb, role, name = args[:4]
    if table != "-" and [role, name] not in rows(table):
        fail(f"{role} {name!r} is not in the table of controls")
    window = window or AtSpiWindow()
    if verb == "read":
        print(window.read(role, name))
        return
    window.click(role, name)
    if verb == "type":
        type_text(args[4])


if __name__ == "__main__":
    main()
