"""Asks every text box of the main window, over AT-SPI, every text call a screen reader
can make, at every offset, as a reader does: each must answer within a bound (a box
that never answers stops the whole program) and answer right.
  accessible_text.py ACCESSIBLE_CONTROLS_TSV QT_VERSION"""

import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

from controls import main_window  # noqa: E402 (script/controls.py, on PYTHONPATH)

# A call that takes longer has hung: every one of them is a lookup in a short text.
BOUND_MS = 3000

# What a salesperson types, as the boxes hold it: nothing, one letter, accents, two
# sentences, spaces at both ends, and more than a box shows.
TEXTS = [
    "",
    "J",
    "Juan Pérez",
    "Calle 8. Apto 5",
    "  U$S  600.00  ",
    "Ñandubay " * 9 + "Pérez",
]

BOUNDARIES = list(Atspi.TextBoundaryType.__enum_values__.values())
GRANULARITIES = list(Atspi.TextGranularity.__enum_values__.values())
B = Atspi.TextBoundaryType
LINES = (B.LINE_START, B.LINE_END)
CHAR = B.CHAR

# Answers pinned down, as (text, boundary, offset, call) -> (text, start, end): the
# word at the end of the text is the word just typed; nothing lies before the first
# item or after the last; a line is the whole box.
EXACT = [
    ("Juan Pérez", B.WORD_START, 0, "at", ("Juan", 0, 4)),
    ("Juan Pérez", B.WORD_START, 4, "at", (" ", 4, 5)),
    ("Juan Pérez", B.WORD_END, 7, "at", ("Pérez", 5, 10)),
    ("Juan Pérez", B.WORD_START, 10, "at", ("Pérez", 5, 10)),
    ("Juan Pérez", B.WORD_START, 10, "before", (" ", 4, 5)),
    ("Juan Pérez", B.WORD_START, 10, "after", ("", 10, 10)),
    ("Juan Pérez", B.WORD_START, 0, "before", ("", 0, 0)),
    ("Juan Pérez", CHAR, 6, "at", ("é", 6, 7)),
    ("Juan Pérez", CHAR, 10, "at", ("", 10, 10)),
    ("Juan Pérez", CHAR, 10, "before", ("z", 9, 10)),
    ("Juan Pérez", B.LINE_START, 10, "at", ("Juan Pérez", 0, 10)),
    ("Calle 8. Apto 5", B.SENTENCE_START, 3, "at", ("Calle 8. ", 0, 9)),
    ("Calle 8. Apto 5", B.SENTENCE_END, 15, "at", ("Apto 5", 9, 15)),
    ("Calle 8. Apto 5", B.SENTENCE_START, 3, "after", ("Apto 5", 9, 15)),
    ("", B.WORD_START, 0, "at", ("", 0, 0)),
    ("", CHAR, 0, "after", ("", 0, 0)),
    ("J", B.LINE_END, 1, "before", ("", 0, 0)),
]


class Hung(Exception):
    pass


def ask(what, call, *args):
    """Makes one call, bounded; a timeout is a hang."""
    started = time.monotonic()
    try:
        answer = call(*args)
    except GLib.Error as error:
        if (time.monotonic() - started) * 1000 >= BOUND_MS * 0.9:
            raise Hung(f"{what}: no answer in {BOUND_MS} ms") from None
        return error
    return answer


def descendants(node):
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        if child is not None:
            yield child
            yield from descendants(child)


def item(answer):
    return (answer.content, answer.start_offset, answer.end_offset)


class Box:
    def __init__(self, node, failures):
        self.node, self.name, self.failures = node, node.get_name(), failures

    def fail(self, text, message):
        self.failures.append(f"{self.name} holding {text!r}: {message}")

    def read(self, text, qt_version):
        """Every read call at every offset; returns the answers by (call, boundary, offset)."""
        n = len(text)
        node = self.node
        answers = {}
        for offset in range(0, n + 2):
            for boundary in BOUNDARIES:
                for call, method in (("at", Atspi.Text.get_text_at_offset),
                                     ("before", Atspi.Text.get_text_before_offset),
                                     ("after", Atspi.Text.get_text_after_offset)):
                    what = f"{self.name} {call} {offset} {boundary.value_nick}"
                    answers[call, boundary, offset] = ask(what, method, node, offset, boundary)
            for granularity in GRANULARITIES:
                ask(f"{self.name} string at {offset} {granularity.value_nick}",
                    Atspi.Text.get_string_at_offset, node, offset, granularity)
            answers["char", offset] = ask(f"{self.name} character {offset}",
                                          Atspi.Text.get_character_at_offset, node, offset)
            answers["run", offset] = ask(f"{self.name} attribute run {offset}",
                                         Atspi.Text.get_attribute_run, node, offset, False)
            answers["extents", offset] = ask(f"{self.name} extents {offset}",
                                             Atspi.Text.get_character_extents, node, offset,
                                             Atspi.CoordType.SCREEN)
        for what, call, args in (("caret", Atspi.Text.get_caret_offset, ()),
                                 ("count", Atspi.Text.get_character_count, ()),
                                 ("selections", Atspi.Text.get_n_selections, ()),
                                 ("selection", Atspi.Text.get_selection, (0,)),
                                 ("range", Atspi.Text.get_range_extents,
                                  (0, n, Atspi.CoordType.SCREEN)),
                                 ("attributes", Atspi.Text.get_text_attributes, (0,)),
                                 ("defaults", Atspi.Text.get_default_attributes, ())):
            answers[what] = ask(f"{self.name} {what}", call, node, *args)
        return answers

    def check(self, text, answers, qt_version, single_line):
        n = len(text)
        if answers["count"] != n:
            self.fail(text, f"{answers['count']} characters")
        for boundary in BOUNDARIES:
            at = {o: item(answers["at", boundary, o]) for o in range(n + 1)}
            for offset in range(n + 1):
                for call in ("at", "before", "after"):
                    got = item(answers[call, boundary, offset])
                    content, start, end = got
                    if not (0 <= start <= end <= n) or content != text[start:end]:
                        self.fail(text, f"{call} {offset} {boundary.value_nick}: {got}")
                a_content, a_start, a_end = at[offset]
                if offset < n and not a_start <= offset < a_end:
                    self.fail(text, f"at {offset} {boundary.value_nick}: {at[offset]}")
                if offset == n and n and (a_end != n or (boundary == CHAR) != (a_start == n)):
                    self.fail(text, f"at the end {boundary.value_nick}: {at[offset]}")
                _, b_start, b_end = item(answers["before", boundary, offset])
                if b_end != a_start and not (a_start == 0 and (b_start, b_end) == (0, 0)):
                    self.fail(text, f"before {offset} {boundary.value_nick} does not end "
                                    f"where the item at it begins")
                _, f_start, f_end = item(answers["after", boundary, offset])
                if f_start != a_end and not (a_end == n and (f_start, f_end) == (n, n)):
                    self.fail(text, f"after {offset} {boundary.value_nick} does not begin "
                                    f"where the item at it ends")
            if boundary in LINES and single_line and n and any(at[o] != (text, 0, n) for o in at):
                self.fail(text, f"a line that is not the whole box ({boundary.value_nick})")
            past = answers["at", boundary, n + 1]
            if item(past)[0]:
                self.fail(text, f"text one past the end ({boundary.value_nick}): {item(past)}")
        for offset in range(n):
            char = answers["char", offset]
            # Qt 6.4's bridge sends the first byte of a character's UTF-8: right for ASCII.
            if (qt_version >= (6, 8) or ord(text[offset]) < 128) and char != ord(text[offset]):
                self.fail(text, f"character {offset} is {char}, not {ord(text[offset])}")
            run = answers["run", offset]
            if single_line and (run.start_offset, run.end_offset) != (0, n):
                self.fail(text, f"attribute run at {offset}: {run.start_offset}..{run.end_offset}")
            elif not run.start_offset <= offset < run.end_offset:
                self.fail(text, f"attribute run at {offset} leaves it out")
        extents = [answers["extents", o] for o in range(n)]
        for o in range(1, n):
            if extents[o].x <= extents[o - 1].x or extents[o].width <= 0:
                self.fail(text, f"character {o} is not right of character {o - 1}")
                break
        for row_text, boundary, offset, call, expected in EXACT:
            if row_text == text and (got := item(answers[call, boundary, offset])) != expected:
                self.fail(text, f"{call} {offset} {boundary.value_nick}: {got}, not {expected}")


def main():
    qt_version = tuple(int(part) for part in sys.argv[2].split(".")[:2])
    Atspi.set_timeout(BOUND_MS, BOUND_MS)
    with open(sys.argv[1], encoding="utf-8") as table:
        names = {line.rstrip("\n").split("\t", 1)[1] for line in table
                 if line.startswith("text\t")}
    failures = []
    window = main_window()
    boxes = [n for n in descendants(window)
             if n.get_role() == Atspi.Role.TEXT and n.get_name() in names]
    if {b.get_name() for b in boxes} != names:
        sys.exit(f"text boxes found: {sorted(b.get_name() for b in boxes)}")
    calls = 0
    started = time.monotonic()
    try:
        for node in boxes:
            box = Box(node, failures)
            editable = node.get_state_set().contains(Atspi.StateType.EDITABLE) and \
                not node.get_state_set().contains(Atspi.StateType.READ_ONLY)
            single_line = not node.get_state_set().contains(Atspi.StateType.MULTI_LINE)
            if not editable:
                # The article list: read as the window shows it.
                texts = [Atspi.Text.get_text(node, 0, -1)]
            else:
                texts = TEXTS
            for text in texts:
                if editable:
                    ask(f"{box.name} set", Atspi.EditableText.set_text_contents, node, text)
                    if Atspi.Text.get_text(node, 0, -1) != text:
                        box.fail(text, "does not hold the text set")
                        continue
                answers = box.read(text, qt_version)
                calls += len(answers) + (len(text) + 2) * len(GRANULARITIES)
                box.check(text, answers, qt_version, single_line)
    except Hung as hung:
        failures.append(f"the program hung: {hung}")
    for failure in failures[:40]:
        print("FAIL:", failure)
    print(f"{calls} text calls to {len(boxes)} boxes in {time.monotonic() - started:.1f} s, "
          f"{len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
