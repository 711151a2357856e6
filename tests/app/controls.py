"""Finds the main window's controls as a screen reader does, over AT-SPI, by their role
and name in the one table of accessible controls, and works them as a user does: a
click in the middle of the control, keys typed into it, its text read back.
  controls.py ACCESSIBLE_CONTROLS_TSV click ROLE NAME
  controls.py ACCESSIBLE_CONTROLS_TSV type ROLE NAME TEXT
  controls.py ACCESSIBLE_CONTROLS_TSV read ROLE NAME
The program runs with Qt's accessibility bridge on (QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1)
on a session bus of the caller's."""

import subprocess
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

CAPTION = "INFORMATICA   TALVE"

# The table's roles as AT-SPI's values: their names change between releases.
ROLES = {
    "text": Atspi.Role.TEXT,
    "list": Atspi.Role.LIST,
    "button": Atspi.Role.PUSH_BUTTON,
    "panel": Atspi.Role.PANEL,
    "radio": Atspi.Role.RADIO_BUTTON,
    "check": Atspi.Role.CHECK_BOX,
}


def table(path):
    with open(path, encoding="utf-8") as rows:
        return {tuple(line.rstrip("\n").split("\t", 1)) for line in rows if line.strip()}


def window(seconds=20.0):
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
    sys.exit(f"controls.py: no accessible window named {CAPTION!r}")


def control(top, role, name):
    """The one control of this role and name below top."""
    matches = []
    pending = [top]
    while pending:
        node = pending.pop()
        for i in range(node.get_child_count()):
            child = node.get_child_at_index(i)
            if child is None:
                continue
            if child.get_role() == ROLES[role] and child.get_name() == name:
                matches.append(child)
            pending.append(child)
    if len(matches) != 1:
        sys.exit(f"controls.py: {len(matches)} controls {role} {name!r}, not one")
    return matches[0]


def click(node):
    box = node.get_extents(Atspi.CoordType.SCREEN)
    if box.width <= 0 or box.height <= 0:
        sys.exit(f"controls.py: {node.get_name()!r} is not on the screen")
    subprocess.run(["xdotool", "mousemove", "--sync", str(box.x + box.width // 2),
                    str(box.y + box.height // 2), "click", "1"], check=True)


def main():
    if len(sys.argv) < 5:
        sys.exit(__doc__)
    controls, verb, role, name = table(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4]
    if (role, name) not in controls:
        sys.exit(f"controls.py: {role} {name!r} is not in the table of controls")
    node = control(window(), role, name)
    if verb == "click":
        click(node)
    elif verb == "type" and len(sys.argv) == 6:
        click(node)
        subprocess.run(["xdotool", "type", "--delay", "20", sys.argv[5]], check=True)
    elif verb == "read":
        print(Atspi.Text.get_text(node, 0, -1))
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
