"""A listener on the accessibility bus, as a screen reader is: it asks for the events that
Orca asks for and counts them, so that a program under test sends what it would send to a
screen reader. Runs until it is stopped; prints the counts by event type on SIGTERM."""
import collections
import signal
import sys

import pyatspi

counts = collections.Counter()


def heard(event):
    counts[event.type] += 1


def stop(*_):
    pyatspi.Registry.stop()


signal.signal(signal.SIGTERM, stop)
signal.signal(signal.SIGINT, stop)
pyatspi.Registry.registerEventListener(
    heard, "object:", "focus:", "window:", "document:", "mouse:button")
print("listening", flush=True)
pyatspi.Registry.start()
for kind, n in counts.most_common():
    print(f"{n:8d} {kind}", file=sys.stderr)
