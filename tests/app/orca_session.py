"""One keyboard-only session through the real program with the screen reader Orca.

Runs on a desktop of its own (scripts/desktop --orca -), in the test's private network
namespace, against scripted servers on loopback. Every step types keys as a user does
(xdotool), then checks what Orca speaks (the "SPEECH OUTPUT:" records of its debug log) and
where the focus is (read from the accessibility bus with pyatspi). It writes what it checked,
step by step, to the report file and to its standard output, and ends with 0 when every step
was heard and the focus was where it belongs, 1 otherwise.

    orca_session.py --program tarvolin --servers hardening_soak_servers --report FILE
"""
import argparse
import os
import re
import select
import shutil
import subprocess
import sys
import tempfile
import time

import pyatspi

STEP_TIMEOUT = 15.0  # seconds for what one step should bring about
GIVE_UP_AFTER = 3  # failed steps: once the keyboard is lost, the steps after it say nothing
RECORD = re.compile(r"^\d\d:\d\d:\d\d\.\d+ - ", re.M)


class Speech:
    """What Orca has spoken so far, read from its debug log."""

    def __init__(self, log):
        self.log = log

    def records(self):
        try:
            with open(self.log, encoding="utf-8", errors="replace") as f:
                text = f.read()
        except OSError:
            return []
        spoken = []
        starts = [m.start() for m in RECORD.finditer(text)] + [len(text)]
        for begin, end in zip(starts, starts[1:]):
            record = text[begin:end]
            at = record.find("SPEECH OUTPUT: '")
            if at < 0:
                continue
            said = record[at + len("SPEECH OUTPUT: '"):].rstrip()
            if said.endswith("}") and "{" in said:
                said = said[:said.rfind("{")]
            said = said.rstrip()
            if said.endswith("'"):
                said = said[:-1]
            spoken.append(" ".join(said.split()))
        return spoken

    def mark(self):
        return len(self.records())

    def since(self, mark):
        return self.records()[mark:]

    def wait_quiet(self, quiet=0.5, bound=20.0):
        """Waits until the log has not grown for `quiet` seconds: Orca has worked through
        what it was told, so that it answers the next keys at once."""
        end = time.monotonic() + bound
        size = -1
        still = time.monotonic()
        while time.monotonic() < end:
            now = os.path.getsize(self.log) if os.path.exists(self.log) else 0
            if now != size:
                size = now
                still = time.monotonic()
            elif time.monotonic() - still >= quiet:
                return True
            time.sleep(0.05)
        return False


def wait_for(condition, bound=STEP_TIMEOUT):
    """Waits until `condition()` holds, at most `bound` seconds; says whether it came."""
    end = time.monotonic() + bound
    while True:
        try:
            if condition():
                return True
        except Exception:
            pass
        if time.monotonic() > end:
            return False
        time.sleep(0.05)


def keys(*names):
    """Presses the keys one after the other: "ctrl+o", "Return"."""
    subprocess.run(["xdotool", "key", "--delay", "60"] + list(names), check=True, timeout=30)


def type_text(text):
    subprocess.run(["xdotool", "type", "--delay", "60", text], check=True, timeout=60)


def find_app(name="tarvolin"):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and name in (app.name or "").lower():
            return app
    return None


def walk(obj, depth=0):
    if obj is None or depth > 25:
        return
    yield depth, obj
    try:
        count = min(obj.childCount, 300)
    except Exception:
        return
    for i in range(count):
        try:
            child = obj.getChildAtIndex(i)
        except Exception:
            continue
        yield from walk(child, depth + 1)


def describe(obj):
    try:
        if isinstance(obj, Locus):
            return "the screen reader's locus: %s '%s'" % obj.locus
        return "%s '%s'" % (obj.getRoleName(), obj.name)
    except Exception:
        return "(gone)"


def focused(app):
    """The deepest object of the program that has the focus, or None. A text's own viewport
    (an unnamed filler inside it) shares its focus and is passed over."""
    best, best_depth = None, -1
    for depth, obj in walk(app):
        try:
            if not obj.getState().contains(pyatspi.STATE_FOCUSED) or depth <= best_depth:
                continue
            if obj.getRole() == pyatspi.ROLE_FILLER and not obj.name:
                continue
            best, best_depth = obj, depth
        except Exception:
            continue
    return best


LOCUS = re.compile(r"locusOfFocus: \[([^|\]]*) \| ([^\]]*)\]")


def orca_locus(log):
    """Where Orca has its locus of focus, as (role, name)."""
    with open(log, encoding="utf-8", errors="replace") as f:
        found = LOCUS.findall(f.read())
    return (found[-1][0].strip(), found[-1][1].strip()) if found else None


def frame_states(app, title="Tarvolin"):
    try:
        for i in range(app.childCount):
            window = app.getChildAtIndex(i)
            if window is not None and window.name == title:
                return window.getState()
    except Exception:  # a window gone while it was read
        pass
    return None


def text_of(obj):
    try:
        t = obj.queryText()
        return t.getText(0, t.characterCount)
    except Exception:
        return None


class Locus:
    """Orca's locus of focus, shown like an object of the program."""

    def __init__(self, locus):
        self.locus = locus
        self.name = locus[1]

    def getRoleName(self):
        return self.locus[0]


class Session:
    def __init__(self, args):
        self.args = args
        self.speech = Speech(os.environ["TARVOLIN_ORCA_LOG"])
        self.report = []
        self.failed = 0
        self.app = None

    def say(self, line):
        print(line, flush=True)
        self.report.append(line)

    def where(self, focus):
        """Where the focus is, and whether that is where `focus` wants it."""
        where = focused(self.app) if self.app is not None else None
        if focus is not None and focus[0] == "locus":
            # Where the screen reader has its locus: a pop-up menu is a window of the
            # toolkit's own, outside the program's tree.
            locus = orca_locus(self.speech.log)
            where = Locus(locus) if locus is not None else None
            return where, locus is not None and re.search(focus[1], "%s '%s'" % locus)
        if focus is None:
            return where, where is None
        return where, (where is not None and where.getRoleName() == focus[0]
                       and re.search(focus[1], where.name or "", re.I) is not None)

    def step(self, name, action, heard, focus, extra=None, mark=None, may=()):
        """Runs `action`; then, within the step's bound, the focus must match `focus` (role,
        name pattern), or be on nothing where `focus` is None, and Orca must speak what
        `heard` says: one utterance for each pattern, in order (since `mark` or the step's
        start). Once Orca has gone quiet, everything it spoke must be one of those, the echo
        of a key typed, or allowed by a pattern of `may` (what a step's timing may add):
        anything else is a stray announcement and fails the step."""
        if self.failed >= GIVE_UP_AFTER:
            self.say("skip %s (the session stopped after %d failed steps)" % (name, self.failed))
            return False
        mark = self.speech.mark() if mark is None else mark
        action()
        end = time.monotonic() + STEP_TIMEOUT
        where, spoken, extra_problem, focus_ok = None, [], None, False
        while True:
            spoken = self.speech.since(mark)
            complete = not matched(heard, may, spoken, exact=False)[0]
            try:
                where, focus_ok = self.where(focus)
            except Exception:  # an object gone while it was read: asked again
                where, focus_ok = None, False
            try:
                extra_problem = extra() if extra is not None else None
            except Exception as e:
                extra_problem = "reading the program failed: %s" % e
            if (complete and focus_ok and extra_problem is None) or time.monotonic() > end:
                break
            time.sleep(0.2)
        # What Orca still says about the step comes before the next one begins.
        self.speech.wait_quiet()
        spoken = self.speech.since(mark)
        missing, stray = matched(heard, may, spoken, exact=True)
        ok = not missing and not stray and focus_ok and extra_problem is None
        self.failed += 0 if ok else 1
        self.say("%s %s" % ("ok  " if ok else "FAIL", name))
        self.say("       heard: %s" % (" | ".join(spoken) if spoken else "(nothing)"))
        wanted = "nothing" if focus is None else "%s '%s'" % focus
        self.say("       focus: %s%s" % (describe(where) if where is not None else "(none)",
                                         "" if focus_ok else "   (wanted %s)" % wanted))
        for pattern in missing:
            self.say("       not heard: %s" % pattern)
        for said in stray:
            self.say("       stray: %s" % said)
        if extra_problem is not None:
            self.say("       %s" % extra_problem)
        return ok


# What Orca says of a key as it is typed: a modifier, a named key, a character.
KEY_ECHO = re.compile(r"^((left|right) (control|alt|shift|super)|escape|return|tab|backspace|"
                      r"delete|space|dot|F\d+|.)$", re.I)


def matched(heard, may, spoken, exact):
    """Compares what was spoken with what a step must hear: the patterns of `heard` not heard
    (each once, in order), and, when `exact`, the utterances that are neither one of them,
    nor a key's echo, nor allowed by `may`."""
    missing, stray, at = [], [], 0
    for pattern in heard:
        found = next((i for i in range(at, len(spoken))
                      if re.search(pattern, spoken[i], re.I)), None)
        if found is None:
            missing.append(pattern)
            continue
        if exact:
            stray += [said for said in spoken[at:found] if not expected_noise(said, may)]
        at = found + 1
    if exact:
        stray += [said for said in spoken[at:] if not expected_noise(said, may)]
    return missing, stray


def expected_noise(said, may):
    return KEY_ECHO.match(said) is not None or any(re.search(p, said, re.I) for p in may)


def start_servers(path):
    servers = subprocess.Popen([path, "127.0.0.2=found", "127.0.0.3=notfound",
                                "127.0.0.5=silent", "127.0.0.6=late"],
                               stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    ready, _, _ = select.select([servers.stdout], [], [], 10)
    if not ready or servers.stdout.readline().strip() != "ready":
        raise RuntimeError("the scripted servers did not start")
    return servers


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--servers", required=True)
    parser.add_argument("--report", required=True)
    args = parser.parse_args()

    work = tempfile.mkdtemp(prefix="tarvolin-orca-")
    lines = ["127.0.0.2/found, a page with the text", "127.0.0.3/hay", "127.0.0.4/refused"]
    listing = os.path.join(work, "list.url")
    with open(listing, "w", newline="") as f:
        f.write("".join(line + "\r\n" for line in lines))
    # A longer name beginning with the list's: the name's completion list is open at Enter.
    with open(listing + ".old", "w") as f:
        f.write("127.0.0.9/\r\n")
    # A list whose first server answers late and whose second never answers: the scan waits
    # there until it is stopped.
    slow = ["127.0.0.6/late", "127.0.0.5/quiet", "127.0.0.2/three"]
    slow_listing = os.path.join(work, "slow.url")
    with open(slow_listing, "w", newline="") as f:
        f.write("".join(line + "\r\n" for line in slow))
    saved = os.path.join(work, "results.url")
    page = os.path.join(work, "page.htm")

    servers = start_servers(args.servers)
    first = Speech(os.environ["TARVOLIN_ORCA_LOG"]).mark()
    # A home of its own, so that nothing of the user's is read or written.
    env = dict(os.environ, HOME=work)
    # What the program says on its error stream (a sanitizer's report) is kept, to be shown
    # when it does not end as it should.
    errors_path = os.path.join(work, "program.err")
    errors = open(errors_path, "w")
    program = subprocess.Popen([args.program], cwd=work, env=env,
                               stdout=subprocess.DEVNULL, stderr=errors)
    s = Session(args)
    try:
        end = time.monotonic() + 20
        while s.app is None and time.monotonic() < end:
            s.app = find_app()
            time.sleep(0.2)
        if s.app is None:
            raise RuntimeError("the program did not show on the accessibility bus")
        search = ("text", "^Enter the text to search for$")
        name_field = ("text", "File name")
        quiet = s.speech.wait_quiet

        def focused_text():
            return text_of(focused(s.app))

        def holds(text):
            return lambda: None if focused_text() == text else \
                "the focused text holds %r" % focused_text()

        def busy():
            states = frame_states(s.app)
            return states is not None and states.contains(pyatspi.STATE_BUSY)

        def in_menu():
            locus = orca_locus(s.speech.log)
            return locus is not None and locus[0] in ("menu", "menu item")

        def menu(alt, item):
            quiet()
            keys(alt)
            wait_for(in_menu)
            keys(item)

        def type_name(path):
            """Types a file's name into the dialog's name field, and waits until the field
            holds it and the screen reader has said what it was told. The dialog shows the
            session's folder, so the name alone is typed: every folder of a whole path
            typed would refill the dialog, and each refill is a flood of events to the
            screen reader."""
            name = os.path.basename(path)
            # The reader has the field before the keys come, so that what it says of the
            # field is said of the field as it opened.
            wait_for(lambda: (orca_locus(s.speech.log) or ("", ""))[1].startswith("File name"))
            quiet()
            if focused_text():
                keys("ctrl+a")  # a name the dialog proposes is replaced
            type_text(name)
            wait_for(lambda: focused_text() == name)
            quiet()

        def stop_says(progress):
            """Whether the Stop button, asked directly, gives the progress."""
            where = focused(s.app)
            return where is not None and where.name == "Stop Scanning" and \
                where.description == progress

        def silent_about(texts, since):
            said = [r for r in s.speech.since(since) if any(t in r for t in texts)]
            return None if not said else "the screen reader read %r" % said

        def frame(text):
            """What Orca says first of a window that becomes the active one."""
            return r"^%s frame\.?$" % re.escape(text)

        back_on_search = [frame("Tarvolin"), r"^Enter the text to search for text\.?$"]
        # End on the end of a line: the character there, which is none.
        at_the_end = [r"^blank$"]
        # Ctrl+A and a name typed over the one a dialog proposed.
        replacing_the_name = [r"^entire document selected\.?$", r"^Selection deleted\.?$"]
        searching = back_on_search + [r"^needle\.?$"]

        s.step("start: the keys land on the start, which says how to begin", quiet,
               [frame("Tarvolin"), r"^No URL list open panel\.?$",
                r'^"Round up the usual suspects\.\.\."$', r"^Open a URL list with Ctrl\+O\.?$"],
               ("panel", "^No URL list open$"), mark=first)
        s.step("Alt+R at the start: the disabled Result menu takes no keys",
               lambda: keys("alt+r"), [], ("panel", "^No URL list open$"))
        s.step("Ctrl+O: the open dialog, no stray label read with its title",
               lambda: keys("ctrl+o"), [r"^Open dialog\.?$", r"^File name: text\.?$"],
               name_field)
        s.step("Esc: the dialog cancelled, the search box that has the keys is heard",
               lambda: keys("Escape"), back_on_search, search)
        s.step("Ctrl+O again: the open dialog", lambda: keys("ctrl+o"),
               [r"^Open dialog\.?$", r"^File name: text\.?$"], name_field)
        # The name field is the toolkit's own; moving by words and to the end asks the text
        # interface for words and lines at the end of the text.
        s.step("the list's name, Ctrl+Left, Ctrl+Right, End in it: each word move is heard",
               lambda: (type_name(listing), keys("ctrl+Left"), quiet(), keys("ctrl+Right"),
                        quiet(), keys("End")),
               [r"^url$", r"^url$"], name_field, holds(os.path.basename(listing)),
               may=at_the_end)
        s.step("Enter in the completion list: the search box has the keys",
               lambda: (wait_for(lambda: completion_showing(s.app, "list.url.old")), quiet(),
                        keys("Return")),
               back_on_search, search)
        s.step("type a search text that ends in a mark", lambda: type_text("needle."), [],
               search, holds("needle."))
        s.step("Ctrl+Left onto the start of the word: the word is heard, not silence",
               lambda: keys("ctrl+Left"), [r"^needle$"], search, holds("needle."))
        s.step("End, BackSpace: the mark is gone", lambda: (keys("End"), quiet(),
                                                            keys("BackSpace")),
               [], search, holds("needle"), may=at_the_end)
        s.step("Ctrl+Left, Ctrl+Right, End in the search box: each word move is heard",
               lambda: (keys("ctrl+Left"), quiet(), keys("ctrl+Right"), quiet(), keys("End")),
               [r"^needle$", r"^needle$"], search, holds("needle"), may=at_the_end)
        s.step("Tab: the URL list, its first line",
               lambda: keys("Tab"),
               [r"^URL list\.?$", r"^List with 3 items\.?$",
                r"^127\.0\.0\.2/found, a page with the text\.?$"],
               ("list item", r"^127\.0\.0\.2/found"))
        s.step("Shift+Tab: the search box, its text heard selected once",
               lambda: keys("shift+Tab"),
               [r"^Enter the text to search for text\.?$", r"^needle\.? selected\.?$"], search)

        seen_busy = {}

        def scan_and_look():
            keys("Return")
            seen_busy["during"] = wait_for(busy)
        s.step("Enter: the scan; the refused line's error box", scan_and_look,
               [r"^alert Error\.?$", r"^Winsock Error: 10061 Connection refused\.?$",
                r"^OK push button\.?$"], ("push button", "^OK$"),
               lambda: None if seen_busy.get("during") else "the window did not report busy")
        s.step("OK: the question", lambda: keys("Return"),
               [r"^alert Warning\.?$",
                r"^There is a problem connecting to that server\. Continue reporting errors\?$",
                r"^Yes push button\.?$"],
               ("push button", "^Yes$"))
        s.step("No: the scan ends on its last line, a cross", lambda: keys("n"),
               [frame("Tarvolin"), r"^Results\.?$", r"^List with 3 items\.?$",
                r"^127\.0\.0\.4/refused\.?$", r"^not found\.?$"],
               ("list item", r"^127\.0\.0\.4/refused$"),
               lambda: None if not busy() else "the window still reports busy")
        s.step("Up: a crossed line", lambda: keys("Up"),
               [r"^127\.0\.0\.3/hay\.?$", r"^not found\.?$"], ("list item", r"^127\.0\.0\.3/hay$"))
        ticked = [r"^127\.0\.0\.2/found, a page with the text\.?$", r"^found\.?$"]
        s.step("Up: a ticked line", lambda: keys("Up"), ticked,
               ("list item", r"^127\.0\.0\.2/found"))
        # A pop-up menu is a window of the toolkit's own, outside the program's tree: the
        # screen reader's locus is on its item while the menu has the keys. Nothing but the
        # item is heard as it opens, and nothing of the window as it closes.
        s.step("Shift+F10: the result list's pop-up menu, on its first item, and nothing else",
               lambda: keys("shift+F10"), [r"^Launch Browser\.?$"],
               ("locus", r"^menu item 'Launch Browser'$"))
        s.step("Down: the menu's next item", lambda: keys("Down"), [r"^Download File\.?$"],
               ("locus", r"^menu item 'Download File'$"))
        s.step("Esc: back on the line, the window not named again", lambda: keys("Escape"),
               ticked, ("list item", r"^127\.0\.0\.2/found"))
        s.step("the Menu key: the pop-up menu, on its first item, and nothing else",
               lambda: keys("Menu"), [r"^Launch Browser\.?$"],
               ("locus", r"^menu item 'Launch Browser'$"))
        s.step("Esc: back on the line, the window not named again", lambda: keys("Escape"),
               ticked, ("list item", r"^127\.0\.0\.2/found"))

        def copy_all():
            keys("ctrl+a")
            quiet()
            keys("Menu")
            wait_for(in_menu)
            keys("c")
        s.step("Ctrl+A, the menu's Copy: back on the line, no copied line read aloud",
               copy_all, [r"^Launch Browser\.?$"] + ticked, ("list item", r"^127\.0\.0\.2/found"))
        s.step("Result > Keep True: the search box, the kept line in view",
               lambda: menu("alt+r", "t"),
               [r"^Keep True\.?$", r"^Enter the text to search for text\.?$", r"^needle\.?$"],
               search, lambda: kept_problem(s.app))
        s.step("Alt+R after a keep command: the disabled Result menu takes no keys",
               lambda: keys("alt+r"), [], search, holds("needle"))
        s.step("Ctrl+S: the save dialog", lambda: keys("ctrl+s"),
               [r"^Save As dialog\.?$", r"^File name: text\.?$"], name_field)
        s.step("the file's name, Enter: saved, back on the search box",
               lambda: (type_name(saved), keys("Return")), searching, search,
               lambda: saved_problem(saved, lines))
        help_menu = [r"^Select All Ctrl\+A\.?$"]
        s.step("F1: the help, a document named for its topic", lambda: keys("F1"),
               [frame("Using Tarvolin"),
                r"^Using Tarvolin read only document frame Using Tarvolin\.?$"],
               ("document frame", "^Using Tarvolin$"))
        s.step("the Menu key in the help: the text's menu, on its first item",
               lambda: keys("Menu"), help_menu, ("locus", r"^menu item 'Select All"))
        s.step("Esc: back in the help, the window not named again", lambda: keys("Escape"),
               [r"^Using Tarvolin read only document frame Using Tarvolin\.?$"],
               ("document frame", "^Using Tarvolin$"))
        s.step("Shift+F10 in the help: the same menu, on its first item",
               lambda: keys("shift+F10"), help_menu, ("locus", r"^menu item 'Select All"))
        s.step("Esc: back in the help", lambda: keys("Escape"),
               [r"^Using Tarvolin read only document frame Using Tarvolin\.?$"],
               ("document frame", "^Using Tarvolin$"))
        s.step("Tab: a link", lambda: keys("Tab"), [r"^The URL list file link\.?$"],
               ("link", "^The URL list file$"))
        s.step("Enter: the linked topic, its title heard", lambda: keys("Return"),
               [r"^The URL list file read only document frame The URL list file\.?$"],
               ("document frame", "^The URL list file$"))
        s.step("Down: the next line of the topic", lambda: keys("Down"),
               [r"^A URL list is plain 8-bit text \(or UTF-16 text that begins with its byte-order"],
               ("document frame", "^The URL list file$"))
        s.step("Ctrl+Right twice: each word the caret passes is heard, the first too",
               lambda: (keys("ctrl+Right"), quiet(), keys("ctrl+Right")), [r"^A$", r"^URL$"],
               ("document frame", "^The URL list file$"))
        s.step("Tab twice, Enter: the topic of the messages",
               lambda: (keys("Tab"), quiet(), keys("Tab"), quiet(), keys("Return")),
               [r"^Using Tarvolin link\.?$", r"^Messages link\.?$",
                r"^Messages read only document frame Messages\.?$"],
               ("document frame", "^Messages$"))
        s.step("Down: the table's first row, its two cells on one line", lambda: keys("Down"),
               [r"^Message, Meaning\.?$"], ("document frame", "^Messages$"))
        s.step("Down: the next row, both cells read", lambda: keys("Down"),
               [r'^"Cannot access that file", The URL list could not be opened or read\.?$'],
               ("document frame", "^Messages$"))
        s.step("Esc: the help closes, back on the search box", lambda: keys("Escape"),
               searching, search)
        s.step("Help > About: the About box", lambda: menu("alt+h", "a"),
               [r"^Help Contents\.?$",
                r"^About Tarvolin v1\.0 dialog Checks a list of web pages for a piece of text\.?$",
                r"^OK push button\.?$", r"^Close this box\.?$"], ("push button", "^OK$"))
        s.step("Tab: the About text, named", lambda: keys("Tab"),
               [r"^About Tarvolin text\.?$", r"^Tarvolin checks every address of a URL list\.?$"],
               ("text", "^About Tarvolin$"))
        s.step("Ctrl+Right from the text's start: its first word", lambda: keys("ctrl+Right"),
               [r"^Tarvolin$"], ("text", "^About Tarvolin$"))
        s.step("Ctrl+End, Ctrl+Left: the last line, then its last word",
               lambda: (keys("ctrl+End"), quiet(), keys("ctrl+Left")),
               [r"^that hold it\.$", r"^it$"], ("text", "^About Tarvolin$"))
        s.step("Tab: on to OK, not into the text", lambda: keys("Tab"),
               [r"^OK push button\.?$", r"^Close this box\.?$"], ("push button", "^OK$"))
        s.step("Enter: the About box closes, back on the search box", lambda: keys("Return"),
               searching, search)
        s.step("Options > Show Clues: its new state is heard", lambda: menu("alt+o", "c"),
               [r"^Set Browser\.?$", r"^Enter the text to search for text\.?$", r"^needle\.?$",
                r"^notification Clues shown\.?$"], search)
        # A scan that waits at its second line, and a download that waits for its page.
        s.step("Ctrl+O: the open dialog proposes the list's name, heard once",
               lambda: keys("ctrl+o"),
               [r"^Open dialog\.?$", r"^File name: text\.?$", r"^list\.url selected\.?$"],
               name_field)
        s.step("a list whose second server is silent, Enter: back on the search box",
               lambda: (type_name(slow_listing), keys("Return")), back_on_search, search,
               may=replacing_the_name)
        scan_mark = {}

        def scan_slow():
            type_text("needle")
            wait_for(lambda: focused_text() == "needle")
            quiet()
            keys("Return")
            wait_for(busy)
            scan_mark["at"] = s.speech.mark()
        s.step("Enter: the scan runs, Stop has the keys", scan_slow,
               [r"^Stop Scanning push button\.?$"], ("push button", "^Stop Scanning$"),
               lambda: None if busy() else "the window does not report busy",
               may=[r"^Scanning line [12] of 3\.?$"])

        def at_second_line():
            wait_for(lambda: stop_says("Scanning line 2 of 3"))
            quiet(quiet=1.0)
        s.step("on to the second line, nothing more is said of the scan", at_second_line, [],
               ("push button", "^Stop Scanning$"),
               lambda: silent_about(["127.0.0", "Scanning line 2"], scan_mark["at"]))
        s.step("Alt+R during the scan: the disabled Result menu takes no keys",
               lambda: keys("alt+r"), [], ("push button", "^Stop Scanning$"),
               lambda: None if busy() else "the scan has ended")
        s.step("Where Am I (KP_Enter) on Stop: how far the scan is now",
               lambda: keys("KP_Enter"), [r"^Stop Scanning push button Scanning line 2 of 3\.?$"],
               ("push button", "^Stop Scanning$"))
        s.step("the status bar (Insert+KP_Enter twice): the progress and the clues",
               lambda: keys("Insert+KP_Enter", "Insert+KP_Enter"),
               [r"^Tarvolin\.?$", r"^Scanning line 2 of 3 statusbar\.?$", r"^Request sent\.?$",
                r"^/quiet\.?$"],
               ("push button", "^Stop Scanning$"))
        interrupted = [r"^Results\.?$", r"^List with 2 items\.?$", r"^127\.0\.0\.5/quiet\.?$",
                       r"^not found\.?$"]
        s.step("Esc mid-scan: the focus ends on the interrupted line, a cross",
               lambda: keys("Escape"), interrupted, ("list item", r"^127\.0\.0\.5/quiet$"),
               lambda: None if not busy() else "the window still reports busy")

        def download_page():
            keys("Menu")
            wait_for(in_menu)
            keys("d")
            wait_for(lambda: focused(s.app).name.startswith("File name"))
            type_name(page)
            keys("Return")
            wait_for(busy)
        s.step("the menu's Download File, a name, Enter: Stop has the keys while it runs",
               download_page,
               [r"^Launch Browser\.?$", r"^Download File dialog\.?$", r"^File name: text\.?$",
                frame("Tarvolin"), r"^Stop Scanning push button\.?$",
                r"^Downloading, 0 bytes received\.?$"],
               ("push button", "^Stop Scanning$"),
               lambda: None if busy() else "the window does not report busy")
        s.step("Where Am I on Stop: how far the download is", lambda: keys("KP_Enter"),
               [r"^Stop Scanning push button Downloading, 0 bytes received\.?$"],
               ("push button", "^Stop Scanning$"))
        s.step("Esc: the download ends, heard on its line as a scan's end",
               lambda: keys("Escape"), interrupted, ("list item", r"^127\.0\.0\.5/quiet$"),
               lambda: None if not busy() else "the window still reports busy")

        if s.failed >= GIVE_UP_AFTER:
            raise RuntimeError("it stopped after %d failed steps" % s.failed)
        quiet()
        keys("alt+x")
        try:
            code = program.wait(timeout=15)
            s.say("%s Alt+X: the program ends with %d" % ("ok  " if code == 0 else "FAIL", code))
            s.failed += 0 if code == 0 else 1
            if code != 0:
                with open(errors_path, errors="replace") as said:
                    told = [line.rstrip("\n") for line in said
                            if "keyEventError" not in line and line.strip()]
                for line in told[-40:]:
                    s.say("       stderr: %s" % line)
        except subprocess.TimeoutExpired:
            s.say("FAIL Alt+X: the program did not end")
            s.failed += 1
    except Exception as e:  # a step that could not run at all
        s.say("FAIL the session could not go on: %s" % e)
        s.failed += 1
    finally:
        if program.poll() is None:
            s.say("FAIL the program is still running at the end")
            s.failed += 1
            program.kill()
            program.wait(timeout=5)
        servers.stdin.close()
        servers.wait(timeout=5)
        steps = sum(1 for line in s.report if line.startswith(("ok  ", "FAIL")))
        s.say("Screen reader session: %d of %d steps heard with the focus in place."
              % (steps - s.failed, steps))
        with open(args.report, "w") as f:
            f.write("\n".join(s.report) + "\n")
        shutil.rmtree(work, ignore_errors=True)
    return 0 if s.failed == 0 else 1


def completion_showing(app, name):
    """Whether a completion list showing `name` is open (a window of its own)."""
    for _, obj in walk(app):
        if obj.getRoleName() == "list item" and obj.name == name and \
                obj.getState().contains(pyatspi.STATE_SHOWING):
            return True
    return False


def kept_problem(app):
    for _, obj in walk(app):
        if obj.getRoleName() == "list" and obj.name == "URL list":
            if not obj.getState().contains(pyatspi.STATE_SHOWING):
                return "the URL list is not showing"
            names = [obj.getChildAtIndex(i).name for i in range(obj.childCount)]
            if names != ["127.0.0.2/found, a page with the text"]:
                return "the URL list holds %r" % names
        if obj.getRoleName() == "list" and obj.name == "Results":
            if obj.getState().contains(pyatspi.STATE_SHOWING):
                return "the hidden result list is showing"
    return None


def saved_problem(path, lines):
    try:
        with open(path, "rb") as f:
            data = f.read()
    except OSError as e:
        return "no saved file: %s" % e
    wanted = "".join(line + "\r\n" for line in lines).encode()
    return None if data == wanted else "the saved file holds %r" % data


if __name__ == "__main__":
    sys.exit(main())
