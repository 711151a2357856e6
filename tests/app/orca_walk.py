"""Works the main window with the keyboard as a blind salesperson does, and compares,
step by step, what Orca spoke (from its debug log) with what must and must not be
heard. Started by screen_reader.sh, with Orca and the program running.
  orca_walk.py ORCA_DEBUG_LOG WINDOW_ID WORKING_FOLDER"""

import re
import subprocess
import sys
import time

ORCA_VERSION = tuple(int(part) for part in re.findall(r"\d+", subprocess.run(
    ["orca", "--version"], capture_output=True, text=True).stdout)[:1])

# Orca takes two presses of a key within half a second as a double press.
BETWEEN_KEYS = 0.8
# How long a step may take to be heard in full.
STEP_TIMEOUT = 10.0

# Orca's own log line: the text, then the voice it spoke it in ([{…}] for a line of
# its review, which may speak in several).
SPOKEN = re.compile(r"SPEECH OUTPUT: '(.*)'\s*(\[?\{.*\}\]?)?\s*$")

# What a listener must never hear: the colon of a caption, "T O T A L" spelled out.
NEVER = [r" :|colon", r"\bT O T A L\b"]


def words(*parts):
    """A pattern for words as Orca speaks them, whatever the spaces between."""
    return r"\s+".join(re.escape(part) for part in " ".join(parts).split())


def once_whole(value):
    """Patterns that fail a value heard twice, or cut short by a character."""
    return [words(value) + r".*" + words(value), words(value[:-1]) + r"(?!" + re.escape(value[-1]) + ")"]


class Step:
    def __init__(self, what, keys=(), typed=None, hear=(), absent=(), review=None):
        self.what, self.keys, self.typed = what, list(keys), typed
        self.hear, self.absent, self.review = list(hear), list(absent) + NEVER, review


BUTTON = r"(push )?button"
WORKED_TOTAL = "U$S 2110.00"  # Pentium II 333 Mhz and every extra

EXTRAS = ["Scanner de mesa 1200x1200dpi", "CD Recorder 6.0 X", "Digital Camcorder KODAK",
          "Data/Voice/Fax Modem 56.6Kbps", "Tarjeta aceleradora de gráficos",
          "Tarjeta para T.V. y Radio", "Microsoft IntelliMouse"]

CUSTOMER = [("NOMBRE", "Juan Pérez"), ("DIRECCION", "Av. Italia 1234"),
            ("TELEFONO", "099 123 456"), ("CEDULA", "1.234.567-8")]

# A frame's title once as the focus enters it, and the option with its state. Orca 48
# speaks a radio button's group as well as the frame entered, in every toolkit: there
# the title is heard twice by Orca's own choice.
TITLE_ONCE = [] if ORCA_VERSION >= (48,) else [words("PROCESADOR") + ".*" + words("PROCESADOR")]


def steps():
    yield Step("the window at start", hear=[words("INFORMATICA TALVE frame"), words("NOMBRE text")])
    yield Step("the title on Orca's request", ["KP_Insert+KP_Enter"],
               hear=[words("INFORMATICA TALVE")])
    yield Step("an option of a frame with nothing checked, by Orca's review and click",
               review="Pentium II 333 Mhz",
               hear=[words("PROCESADOR panel"), words("Pentium II 333 Mhz"),
                     r"selected\s+radio button"], absent=TITLE_ONCE)
    for extra in EXTRAS:
        yield Step(f"{extra}, not checked", ["Tab"],
                   hear=[words(extra, "check box not checked")])
        yield Step(f"{extra}, checked", ["space"], hear=[r"\bchecked"], absent=[r"not checked"])
    yield Step("the empty price list", ["Tab"], hear=[words("Precio (U$S)")])
    name, value = CUSTOMER[0]
    yield Step("the name box, empty", ["Tab"], hear=[words(name, "text")])
    yield Step("the name typed", typed=value)
    for name, value in CUSTOMER[1:3]:
        yield Step(f"the {name} box", ["Tab"], hear=[words(name, "text")])
        yield Step(f"{name} typed", typed=value)
    yield Step("Grabar", ["Tab"], hear=[words("Grabar") + r"\s+" + BUTTON])
    yield Step("Grabar's dialog", ["space"],
               hear=[words("TALVE -- Guardar Cliente y opciones elegidas")])
    yield Step("back from the dialog", ["Escape"],
               hear=[words("INFORMATICA TALVE"), words("Grabar") + r"\s+" + BUTTON])
    yield Step("Cancelar", ["Tab"], hear=[words("Cancelar") + r"\s+" + BUTTON])
    yield Step("Salir", ["Tab"], hear=[words("Salir") + r"\s+" + BUTTON])
    name, value = CUSTOMER[3]
    yield Step(f"the {name} box", ["Tab"], hear=[words(name, "text")])
    yield Step(f"{name} typed", typed=value)
    yield Step("the button TOTAL, as a word", ["Tab"], hear=[r"\bTOTAL\s+" + BUTTON])
    yield Step("the new total, the focus left on the button", ["space"],
               hear=[words("notification", WORKED_TOTAL)], absent=once_whole(WORKED_TOTAL))
    yield Step("the total box, once and whole", ["Tab"],
               hear=[words("TOTAL text"), words(WORKED_TOTAL, "selected")],
               absent=once_whole(WORKED_TOTAL))
    yield Step("the article list", ["Tab"], hear=[words("ARTICULOS")])
    yield Step("a checked frame's title once, with the option", ["Tab"],
               hear=[words("PROCESADOR panel"), words("Pentium II 333 Mhz"),
                     r"selected\s+radio button"], absent=TITLE_ONCE)
    for extra in EXTRAS:
        yield Step(f"{extra}, checked", ["Tab"], hear=[words(extra, "check box checked")])
    yield Step("the first price, on entering the list", ["Tab"],
               hear=[words("Precio (U$S)"), words("470.00")])
    for name, value in CUSTOMER[:3]:
        yield Step(f"{name}, its value once and whole", ["Tab"],
                   hear=[words(name, "text"), words(value, "selected")],
                   absent=once_whole(value))


class Orca:
    """What Orca spoke, as it writes it to its debug log."""

    def __init__(self, path):
        self.log = open(path, encoding="utf-8", errors="replace")
        self.partial = ""

    def spoken(self):
        said = []
        for line in self.log.readlines():
            line = self.partial + line
            if not line.endswith("\n"):
                self.partial = line
                break
            self.partial = ""
            match = SPOKEN.search(line.rstrip("\n"))
            if match and match.group(1).strip():
                said.append(match.group(1).strip())
        return said


def key(*keys):
    """Presses each key (or chord) briefly, as a hand does: a key held down repeats."""
    for index, name in enumerate(keys):
        if index:
            time.sleep(BETWEEN_KEYS)
        subprocess.run(["xdotool", "key", name], check=True)


def heard_in_order(text, patterns):
    at = 0
    for pattern in patterns:
        found = re.compile(pattern).search(text, at)
        if not found:
            return False
        at = found.end()
    return True


def listen(orca, patterns, seconds=STEP_TIMEOUT):
    """What Orca says until every pattern is heard, in order, and then a moment more."""
    said = []
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        said += orca.spoken()
        if heard_in_order(" ".join(said), patterns):
            break
        time.sleep(0.05)
    quiet = time.monotonic() + BETWEEN_KEYS
    while time.monotonic() < quiet:
        said += orca.spoken()
        time.sleep(0.05)
    return said


def review_to(orca, caption):
    """Orca's flat review, line by line (KP_9) and item by item (KP_6), to a caption;
    then its left click (KP_Divide)."""
    for _ in range(20):
        key("KP_Page_Up")
        line = " ".join(listen(orca, [r"."], 3))
        if caption in line:
            break
    else:
        return False
    for _ in range(12):
        key("KP_Right")
        if " ".join(listen(orca, [r"."], 3)) == caption:
            key("KP_Divide")
            return True
    return False


def main():
    orca = Orca(sys.argv[1])
    window = sys.argv[2]
    subprocess.run(["xdotool", "windowactivate", "--sync", window], check=True)
    failures = []
    started = time.monotonic()
    for step in steps():
        if step.review and not review_to(orca, step.review):
            failures.append(f"{step.what}: Orca's review never reached {step.review!r}")
            break
        if step.keys:
            key(*step.keys)
        if step.typed:
            subprocess.run(["xdotool", "type", "--delay", "40", step.typed], check=True)
        said = listen(orca, step.hear)
        text = re.sub(r"\s+", " ", " ".join(said))
        missing = not heard_in_order(" ".join(said), step.hear)
        wrong = [p for p in step.absent if re.search(p, " ".join(said))]
        print(f"{'FAIL' if missing or wrong else 'ok  '} {step.what}: {text!r}")
        if missing:
            failures.append(f"{step.what}: not heard {step.hear}, heard {text!r}")
        for pattern in wrong:
            failures.append(f"{step.what}: heard {pattern!r} in {text!r}")
    for failure in failures:
        print("FAIL:", failure)
    print(f"Orca {'.'.join(map(str, ORCA_VERSION))}: {len(failures)} failures, "
          f"{time.monotonic() - started:.0f} s")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
