"""The README and docs/ against the code: every command, script and file of the
checkout they name exists; every switch in their tables of commands is one that the
installer, the uninstaller or the named script takes; the exit codes of their table
are the installer's own; their table of CTest labels names every label the tests have,
and no other.
    documents_true.py CHECKOUT
"""
import glob
import re
import sys
from pathlib import Path

checkout = Path(sys.argv[1]) if len(sys.argv) == 2 else sys.exit(__doc__)
documents = [checkout / "README.md", *sorted((checkout / "docs").glob("*.md"))]
installer = (checkout / "app/talve.nsi.in").read_text()
faults = []


def fault(document, text):
    faults.append(f"{document.relative_to(checkout)}: {text}")


def tables(text):
    """Each table as its header's first cell, lowercased, and its rows' cells."""
    found, rows = [], None
    for line in text.splitlines() + [""]:
        if line.startswith("|"):
            # A \| inside a cell is the cell's own.
            cells = [c.strip().replace("\\|", "|") for c in re.split(r"(?<!\\)\|", line)[1:-1]]
            if rows is None:
                rows = [cells]
            elif not set("".join(cells)) <= set("-: "):
                rows.append(cells)
        elif rows is not None:
            found.append((rows[0][0].lower(), rows[1:]))
            rows = None
    return found


def code(cell):
    return re.findall(r"`([^`]+)`", cell)


# Paths of the checkout: what the build makes (build/, ~/.cache) is not among them.
FOLDERS = "app bench cmake docs filesave fuzz quote script system tests window .ci".split()
PATH = re.compile(r"(?<![\w./~-])((?:%s)/[\w.*/+-]*)" % "|".join(map(re.escape, FOLDERS)))

# NSIS's own switches, which every NSIS installer and uninstaller takes.
NSIS_SWITCHES = {"/S", "/D=", "_?="}
installer_switches = NSIS_SWITCHES | set(re.findall(r'\$\{GetOptions\} \$\w+ "(/\w+)"', installer))
# NSIS's own exit codes: done, cancelled, its own failure; then the installer's.
installer_exits = {"0", "1", "2"} | set(re.findall(r"^!define EXIT_\w+ (\d+)$", installer, re.M))


def labels_of_tests():
    found = set()
    for cmake in (checkout / "tests").rglob("CMakeLists.txt"):
        for value in re.findall(r'\bLABELS\s+"?([a-z][a-z;]*)"?', cmake.read_text()):
            found.update(value.split(";"))
    return found


test_labels = labels_of_tests()

for document in documents:
    text = document.read_text()
    for path in set(PATH.findall(text)):
        path = path.rstrip(".")
        # A program the build makes is named by its source's name.
        if not glob.glob(str(checkout / path)) and not glob.glob(str(checkout / path) + ".*"):
            fault(document, f"names {path}, which is not in the checkout")
    for header, rows in tables(text):
        if header == "command":
            # A table of the installer's commands, whose rows may begin "... /S".
            of_installer = any(re.search(r"(setup|desinstalar)\.exe", row[0]) for row in rows)
            for row in rows:
                for command in code(row[0]):
                    words = command.replace('"', " ").split()
                    if of_installer:
                        for word in words:
                            switch = re.match(r"(/\w+=?|_\?=)", word)
                            if switch and word[0] in "/_" and switch.group(1) not in installer_switches:
                                fault(document, f"{command!r}: the installer has no switch {switch.group(1)}")
                    elif (checkout / words[0]).is_file():
                        source = (checkout / words[0]).read_text()
                        for option in re.findall(r"--[a-z][\w-]*", command):
                            if option not in source:
                                fault(document, f"{command!r}: {words[0]} takes no {option}")
                    else:
                        fault(document, f"{command!r}: no such command in the checkout")
        elif header == "exit code":
            listed = {row[0] for row in rows}
            for exit_code in sorted(listed - installer_exits):
                fault(document, f"exit code {exit_code} is not one the installer ends with")
            for exit_code in sorted(installer_exits - listed):
                fault(document, f"the installer ends with {exit_code}, which the table leaves out")
        elif header == "label":
            listed = {name for row in rows for name in code(row[0])}
            for label in sorted(listed - test_labels):
                fault(document, f"label {label} is no test's")
            for label in sorted(test_labels - listed):
                fault(document, f"the tests' label {label} is not in the table")

if faults:
    sys.exit("\n".join(faults))
print(f"{len(documents)} documents true to the checkout: {len(installer_switches)} installer "
      f"switches, exit codes {', '.join(sorted(installer_exits))}, {len(test_labels)} labels")
