"""The program ended while a download runs: it exits with 0 and the page holds what arrived.

It is ended twice, by its own Exit (Alt+X) and by the desktop's close of the window
(openbox's Alt+F4), each time in a fresh, empty home whose path is long (100 characters,
as a work folder two levels below /tmp gives), with the caches and the settings inside it,
so the font set-up finds none of its user files. A sanitizer build reports at its end what
it finds unfreed and then exits with 1: this test sees that as the program's exit status,
and prints the report.

Runs on a desktop of its own (scripts/desktop), in the test's private network namespace,
against the scripted servers on loopback; the keys go through the X server (xdotool) and
the window's state is read from the accessibility bus (pyatspi), as the screen reader
session reads it, with its helpers.

    exit_during_download.py --program tarvolin --servers hardening_soak_servers
"""
import argparse
import os
import re
import select
import shutil
import subprocess
import sys
import tempfile

import pyatspi

from orca_session import find_app, focused, frame_states, keys, text_of, type_text, walk, \
    wait_for

BOUND = 60.0  # seconds for one step, in a sanitizer build under the accessibility bridge
HOME_LENGTH = 100
DRIP = b"drip\n"  # the page of the servers' "drip": this line, again and again


def long_home(work):
    """A folder under `work` whose path is HOME_LENGTH characters long."""
    room = HOME_LENGTH - len(work) - len("/home-")
    home = os.path.join(work, "home-" + "h" * max(room, 1))
    os.makedirs(home)
    return home


def stop_says(app):
    """The description of Stop: how far the work has come."""
    for _, obj in walk(app):
        try:
            if obj.getRoleName() == "push button" and obj.name == "Stop Scanning":
                return obj.description or ""
        except Exception:
            continue
    return ""


def showing(app, role, name, state=pyatspi.STATE_SHOWING):
    """Whether an object of that role and name shows (and has `state`): a menu's item once
    the menu is open."""
    for _, obj in walk(app):
        try:
            states = obj.getState()
            if (obj.getRoleName() == role and obj.name == name
                    and states.contains(pyatspi.STATE_SHOWING) and states.contains(state)):
                return True
        except Exception:
            continue
    return False


def focused_name(app):
    obj = focused(app)
    return (obj.name or "") if obj is not None else ""


def busy(app):
    states = frame_states(app)
    return states is not None and states.contains(pyatspi.STATE_BUSY)


def received(app):
    """The bytes the download has received, as Stop tells it; None before it runs."""
    said = re.match(r"Downloading, (\d+) bytes received", stop_says(app))
    return int(said.group(1)) if said else None


def session(args, work, way):
    """One run of the program, ended by `way` while its download runs; says whether it went
    as it should."""
    home = long_home(os.path.join(work, "w"))
    listing = os.path.join(work, "drip.url")
    with open(listing, "w", newline="") as f:
        f.write("127.0.0.2/drip\r\n")
    page = os.path.join(work, "page.htm")
    env = dict(os.environ, HOME=home, XDG_CACHE_HOME=os.path.join(home, ".cache"),
               XDG_CONFIG_HOME=os.path.join(home, ".config"), LANG="C.UTF-8",
               QT_ACCESSIBILITY="1")
    errors_path = os.path.join(work, "program.err")
    with open(errors_path, "w") as errors:
        program = subprocess.Popen([args.program], cwd=work, env=env,
                                   stdout=subprocess.DEVNULL, stderr=errors)
    seen = {"app": None, "bytes": 0}

    def app():
        seen["app"] = seen["app"] or find_app()
        return seen["app"]

    def downloading():
        n = received(app()) if busy(app()) else None
        seen["bytes"] = n or 0
        return bool(n)

    steps = [
        ("the window is on the accessibility bus", lambda: None, lambda: frame_states(app())),
        ("Ctrl+O: the file name has the keys", lambda: keys("ctrl+o"),
         lambda: focused_name(app()).startswith("File name")),
        ("the list is open, the search box has the keys",
         lambda: (type_text(listing), keys("Return")),
         lambda: focused_name(app()) == "Enter the text to search for"),
        ("the search text is typed", lambda: type_text("drip"),
         lambda: text_of(focused(app())) == "drip"),
        ("Enter: the scan ends on its one line", lambda: keys("Return"),
         lambda: not busy(app()) and focused_name(app()) == "127.0.0.2/drip"),
        ("Ctrl+Space: the line is selected", lambda: keys("ctrl+space"),
         lambda: focused(app()).getState().contains(pyatspi.STATE_SELECTED)),
        ("Alt+R: the Result menu is open, Download File enabled", lambda: keys("alt+r"),
         lambda: showing(app(), "menu item", "Download File", pyatspi.STATE_ENABLED)),
        ("D: the download's file name has the keys", lambda: keys("d"),
         lambda: focused_name(app()).startswith("File name")),
        ("a name, Enter: the download runs and bytes arrive",
         lambda: (type_text(page), keys("Return")), downloading),
    ]
    ok = True
    code = None
    try:
        for what, act, condition in steps:
            act()
            ok = wait_for(condition, BOUND)
            print("%s %s" % ("ok  " if ok else "FAIL", what), flush=True)
            if not ok:
                break
        if ok:
            keys(way)
            try:
                code = program.wait(timeout=BOUND)
            except subprocess.TimeoutExpired:
                pass
    finally:
        if program.poll() is None:
            program.kill()
            program.wait()
    if ok:
        if code is None:
            print("FAIL %s during the download: the program did not end" % way)
        else:
            print("%s %s during the download (%d bytes in): the program ends with %d"
                  % ("ok  " if code == 0 else "FAIL", way, seen["bytes"], code))
        ok = code == 0
    if not ok:
        with open(errors_path, errors="replace") as said:
            for line in [line.rstrip("\n") for line in said if line.strip()][-60:]:
                print("       stderr: %s" % line)
    if code is not None:
        try:
            with open(page, "rb") as f:
                data = f.read()
        except OSError:
            data = None
        whole = DRIP * (len(data or b"") // len(DRIP) + 1)
        if data is None or len(data) < seen["bytes"] or data != whole[:len(data)]:
            print("FAIL the page file holds %s" % ("nothing" if data is None else
                                                   "%d bytes: %r" % (len(data), data[:80])))
            ok = False
        else:
            print("ok   the page file holds the %d bytes that arrived" % len(data))
    return ok


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--servers", required=True)
    args = parser.parse_args()
    servers = subprocess.Popen([args.servers, "127.0.0.2=drip"], stdin=subprocess.PIPE,
                               stdout=subprocess.PIPE, text=True)
    failed = 0
    try:
        ready, _, _ = select.select([servers.stdout], [], [], 10)
        if not ready or servers.stdout.readline().strip() != "ready":
            print("FAIL the scripted servers did not start")
            return 1
        # The program's own Exit, and the desktop's close of the window (openbox's Alt+F4).
        for way in ("alt+x", "alt+F4"):
            work = tempfile.mkdtemp(prefix="tarvolin-exit-")
            try:
                failed += 0 if session(args, work, way) else 1
            finally:
                shutil.rmtree(work, ignore_errors=True)
    finally:
        servers.stdin.close()
        servers.wait()
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
