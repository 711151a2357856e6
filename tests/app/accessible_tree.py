"""Reads the main window's accessible tree as a screen reader does, over AT-SPI,
after accessibility.sh clicked "Pentium II 333 Mhz" and "Microsoft IntelliMouse"."""

import subprocess
import sys
import time

import pyatspi

CAPTION = "INFORMATICA   TALVE"

# Name and role of the controls whose name does not come from their own caption. Roles
# are AT-SPI's values: their names change between releases ("push button", "button").
NAMED = {
    "NOMBRE :": pyatspi.ROLE_TEXT,
    "DIRECCION :": pyatspi.ROLE_TEXT,
    "CEDULA :": pyatspi.ROLE_TEXT,
    "TELEFONO :": pyatspi.ROLE_TEXT,
    "TOTAL": pyatspi.ROLE_TEXT,
    "ARTICULOS": pyatspi.ROLE_TEXT,
    "Precio (U$S)": pyatspi.ROLE_LIST,
    "Grabar": pyatspi.ROLE_PUSH_BUTTON,
    "Cancelar": pyatspi.ROLE_PUSH_BUTTON,
    "Salir": pyatspi.ROLE_PUSH_BUTTON,
    "T O T A L": pyatspi.ROLE_PUSH_BUTTON,
    "Datos del Cliente": pyatspi.ROLE_PANEL,
    "DISCO RÍGIDO": pyatspi.ROLE_PANEL,
}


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
    window = main_window()
    nodes = [n for n in controls(window)
             if n.getRole() not in (pyatspi.ROLE_FILLER, pyatspi.ROLE_SCROLL_BAR)]
    by_role = {}
    for node in nodes:
        by_role.setdefault(node.getRole(), []).append(node)
        check(node.name, f"a {node.getRoleName()} without a name", failures)

    for name, role in NAMED.items():
        found = [n for n in nodes if n.name == name and n.getRole() == role]
        check(found, f"no {pyatspi.Atspi.role_get_name(role)} named {name!r}", failures)
    check(len(by_role.get(pyatspi.ROLE_RADIO_BUTTON, [])) == 34, "not 34 radio buttons", failures)
    check(len(by_role.get(pyatspi.ROLE_CHECK_BOX, [])) == 7, "not 7 check boxes", failures)
    check(len(by_role.get(pyatspi.ROLE_PANEL, [])) == 7, "not 7 frames", failures)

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
