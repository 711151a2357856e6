"""Reads the main window's accessible tree as a screen reader does, over AT-SPI,
after accessibility.sh clicked "Pentium II 333 Mhz" and "Microsoft IntelliMouse".
  accessible_tree.py ACCESSIBLE_CONTROLS_TSV"""

import subprocess
import sys
import time

import pyatspi

CAPTION = "INFORMATICA   TALVE"

# The roles of accessible_controls.tsv (ROLE<TAB>NAME, from the form's captions, as the
# window suite asks Qt for them), as AT-SPI's values: their names change between
# releases ("push button", "button").
ROLES = {
    "text": pyatspi.ROLE_TEXT,
    "list": pyatspi.ROLE_LIST,
    "button": pyatspi.ROLE_PUSH_BUTTON,
    "panel": pyatspi.ROLE_PANEL,
    "radio": pyatspi.ROLE_RADIO_BUTTON,
    "check": pyatspi.ROLE_CHECK_BOX,
}


def expected_controls(path):
    with open(path, encoding="utf-8") as table:
        rows = [line.rstrip("\n").split("\t", 1) for line in table if line.strip()]
    return sorted((ROLES[role], name) for role, name in rows)


def main_window():
    for _ in range(200):
        for app in pyatspi.Registry.getDesktop(0):
            for window in app or []:
                if window is not None and window.name == CAPTION:
                    return window
        time.sleep(0.05)
    sys.exit(f"no accessible window named {CAPTION!r}")


def controls(node):
    for child in node:
        if child is None:
            continue
        yield child
        yield from controls(child)


def states(node):
    if node is None:
        return set()
    state = node.getState()
    return {name for name in ("checked", "focused")
            if state.contains(getattr(pyatspi, "STATE_" + name.upper()))}


def check(condition, message, failures):
    if not condition:
        failures.append(message)


def main():
    failures = []
    expected = expected_controls(sys.argv[1])
    window = main_window()
    nodes = [n for n in controls(window)
             if n.getRole() not in (pyatspi.ROLE_FILLER, pyatspi.ROLE_SCROLL_BAR)]
    for node in nodes:
        check(node.name, f"a {node.getRoleName()} without a name", failures)

    # Each control once, by its caption.
    found = sorted((n.getRole(), n.name) for n in nodes if n.getRole() in ROLES.values())
    for role, name in sorted(set(expected) ^ set(found)):
        side = "expected but not found" if (role, name) in expected else "found but not expected"
        check(False, f"{pyatspi.Atspi.role_get_name(role)} {name!r}: {side}", failures)
    check(len(found) == len(expected), f"{len(found)} controls, not {len(expected)}", failures)

    def node(name, role):
        return next((n for n in nodes if n.name == name and n.getRole() == role), None)

    checked = {n.name for n in nodes if "checked" in states(n)}
    check(checked == {"Pentium II 333 Mhz", "Microsoft IntelliMouse"},
          f"checked: {sorted(checked)}", failures)
    check("focused" in states(node("Microsoft IntelliMouse", pyatspi.ROLE_CHECK_BOX)),
          "the clicked check box is not focused", failures)

    # Tab moves the focus on to the price list, and the reader hears of it.
    subprocess.run(["xdotool", "key", "Tab"], check=True)
    for _ in range(100):
        if "focused" in states(node("Precio (U$S)", pyatspi.ROLE_LIST)):
            break
        time.sleep(0.05)
    check("focused" in states(node("Precio (U$S)", pyatspi.ROLE_LIST)),
          "Tab did not move the focus to the price list", failures)
    check("focused" not in states(node("Microsoft IntelliMouse", pyatspi.ROLE_CHECK_BOX)),
          "the check box kept the focus", failures)

    for failure in failures:
        print("FAIL:", failure)
    print(f"{len(nodes)} accessible controls read, {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
