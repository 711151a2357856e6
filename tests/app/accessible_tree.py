"""Reads the main window's accessible tree as a screen reader does, over AT-SPI,
after accessibility.sh clicked "Pentium II 333 Mhz" and "Microsoft IntelliMouse", and
hears what the window tells a reader as the user works it.
  accessible_tree.py ACCESSIBLE_CONTROLS_TSV"""

import subprocess
import sys
import time

import pyatspi
from gi.repository import Atspi, GLib

from controls import click_at, main_window  # script/controls.py, on PYTHONPATH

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


class Heard:
    """The events a reader receives, as (type, detail1, role, name) of their source."""

    def __init__(self, *kinds):
        self.events = []
        self._listener = Atspi.EventListener.new(self._hear)
        for kind in kinds:
            self._listener.register(kind)

    def _hear(self, event):
        self.events.append((event.type, event.detail1, event.source.getRole(),
                            event.source.name))

    def wait(self, until, seconds=5.0):
        """Takes in events until until(events) holds, or for so long; then a moment more,
        for any that would follow."""
        context = GLib.MainContext.default()
        deadline = time.monotonic() + seconds
        while not until(self.events) and time.monotonic() < deadline:
            context.iteration(False)
            time.sleep(0.01)
        settle = time.monotonic() + 0.5
        while time.monotonic() < settle:
            context.iteration(False)
            time.sleep(0.01)
        return until(self.events)


def press(node, name):
    actions = node.queryAction()
    index = next(i for i in range(actions.nActions) if actions.getName(i) == name)
    actions.doAction(index)


def main():
    failures = []
    expected = expected_controls(sys.argv[1])
    window = main_window()
    check(window.getRole() == pyatspi.ROLE_FRAME,
          f"the window is a {window.getRoleName()}, not a frame", failures)
    nodes = [n for n in controls(window)
             if n.getRole() not in (pyatspi.ROLE_FILLER, pyatspi.ROLE_SCROLL_BAR)]
    for node in nodes:
        # A notification is named as it is shown.
        if node.getRole() != pyatspi.ROLE_NOTIFICATION:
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

    # A reader speaks a box's label with it: its own, named as the box; and a frame's
    # title on entering it, so no box or option is labelled by its frame.
    for name in ("NOMBRE", "DIRECCION", "CEDULA", "TELEFONO"):
        labels = [target for relation in node(name, pyatspi.ROLE_TEXT).getRelationSet()
                  if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY
                  for target in (relation.getTarget(i) for i in range(relation.getNTargets()))]
        check([(t.getRole(), t.name) for t in labels] == [(pyatspi.ROLE_LABEL, name)],
              f"{name} labelled by {[(t.getRoleName(), t.name) for t in labels]}", failures)
    for n in nodes:
        if n.getRole() in (pyatspi.ROLE_TEXT, pyatspi.ROLE_RADIO_BUTTON):
            for relation in n.getRelationSet():
                if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY:
                    for i in range(relation.getNTargets()):
                        check(relation.getTarget(i).getRole() != pyatspi.ROLE_PANEL,
                              f"{n.name} labelled by its frame", failures)

    heard = Heard("object:state-changed:showing", "object:state-changed:focused",
                  "object:state-changed:checked")

    # "T O T A L" pressed: the new total is told where the focus stands, once a press,
    # by a notification named with it, and the focus stays on the price list.
    total_box = node("TOTAL", pyatspi.ROLE_TEXT)
    for round_ in (1, 2):
        heard.events.clear()
        press(node("TOTAL", pyatspi.ROLE_PUSH_BUTTON), "Press")
        told = lambda events: [e for e in events if e[:3] == (
            "object:state-changed:showing", 1, pyatspi.ROLE_NOTIFICATION)]
        heard.wait(told)
        total = total_box.queryText().getText(0, -1)
        check(total.split() == ["U$S", "590.00"], f"the total box holds {total!r}", failures)
        check([e[3] for e in told(heard.events)] == [total],
              f"press {round_}: told {told(heard.events)}, not {total!r} once", failures)
        check("focused" in states(node("Precio (U$S)", pyatspi.ROLE_LIST)),
              "the press moved the focus", failures)

    # Entering the list anew, the last a reader is told of is the first price.
    subprocess.run(["xdotool", "key", "shift+Tab"], check=True)
    heard.wait(lambda events: "focused" in states(node("Microsoft IntelliMouse",
                                                       pyatspi.ROLE_CHECK_BOX)))
    heard.events.clear()
    subprocess.run(["xdotool", "key", "Tab"], check=True)
    focused = lambda events: [e for e in events if e[:2] == ("object:state-changed:focused", 1)]
    heard.wait(lambda events: focused(events) and focused(events)[-1][2] ==
               pyatspi.ROLE_LIST_ITEM)
    last = focused(heard.events)[-1][2:] if focused(heard.events) else None
    check(last == (pyatspi.ROLE_LIST_ITEM, "470.00"),
          f"entering the list, the reader was told last of {last}", failures)

    # A box entered by Tab selects its text after the reader is told of the focus: a
    # reader told of the selection first reads the value twice.
    heard_text = Heard("object:state-changed:focused", "object:text-selection-changed")
    name_box = node("NOMBRE", pyatspi.ROLE_TEXT)
    name_box.queryEditableText().setTextContents("Juan Pérez")
    press(node("DIRECCION", pyatspi.ROLE_TEXT), "SetFocus")
    heard_text.wait(lambda events: "focused" in states(node("DIRECCION", pyatspi.ROLE_TEXT)))
    heard_text.events.clear()
    subprocess.run(["xdotool", "key", "shift+Tab"], check=True)
    order = lambda events: [e[0] for e in events if e[2:] == (pyatspi.ROLE_TEXT, "NOMBRE")
                            and e[:2] != ("object:state-changed:focused", 0)]
    heard_text.wait(lambda events: "object:text-selection-changed" in order(events))
    check(order(heard_text.events)[:2] == ["object:state-changed:focused",
                                           "object:text-selection-changed"],
          f"entering NOMBRE by Tab, the reader was told {order(heard_text.events)}", failures)
    selection = name_box.queryText().getSelection(0)
    check(selection == (0, len("Juan Pérez")), f"NOMBRE entered by Tab selects {selection}",
          failures)

    # An option of a frame with nothing checked, picked by its action (as a reader's
    # review does where it cannot click): as a click, it takes the focus, where the
    # reader speaks it, and is checked, and the reader is told so.
    disk = node("4.1 GygaBytes", pyatspi.ROLE_RADIO_BUTTON)
    heard.events.clear()
    press(disk, disk.queryAction().getName(0))
    changed = lambda events: [e for e in events if e == (
        "object:state-changed:checked", 1, pyatspi.ROLE_RADIO_BUTTON, disk.name)]
    check(heard.wait(changed) and "checked" in states(disk),
          "the option picked by its action was not told checked", failures)
    check("focused" in states(disk), "the option picked by its action has no focus", failures)

    # A reader that clicks an option (Orca's review) clicks the middle of where it is
    # told the option stands: that picks it.
    for radio in (n for n in nodes if n.getRole() == pyatspi.ROLE_RADIO_BUTTON):
        box = radio.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        click_at(box.x + box.width // 2, box.y + box.height // 2)
        for _ in range(40):
            if "checked" in states(radio):
                break
            time.sleep(0.05)
        check("checked" in states(radio), f"a click at the middle of {radio.name} missed it",
              failures)

    for failure in failures:
        print("FAIL:", failure)
    print(f"{len(nodes)} accessible controls read, {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
