"""Runs the installed Orca, as /usr/bin/orca does, for a test: its debug file written
line by line (Orca 43 writes it only as it ends), and as one Orca among others. Orca
refuses to start, or ends the other, while another process of the user is named orca;
this one, on an X server and buses of its own, touches no other.
  orca_logged.py --debug-file FILE [ORCA OPTIONS...]"""

import builtins
import runpy
import sys

ORCA = "/usr/bin/orca"

debug_file = sys.argv[sys.argv.index("--debug-file") + 1]
real_open = builtins.open


def line_buffered_open(file, mode="r", *args, **kwargs):
    if file == debug_file and "w" in mode:
        kwargs["buffering"] = 1
    return real_open(file, mode, *args, **kwargs)


builtins.open = line_buffered_open
sys.argv[0] = ORCA
orca = runpy.run_path(ORCA, run_name="orca_under_test")
orca["main"].__globals__["otherOrcas"] = lambda: []
orca["main"].__globals__["setProcessName"] = lambda name: None
sys.exit(orca["main"]())
