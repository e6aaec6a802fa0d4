"""Starts Orca with its debug log written line by line to the file given as argument.

Orca buffers its debug file, so a test that follows what it speaks would see the lines only
when Orca ends. Opening that one file with line buffering lets the test read each
"SPEECH OUTPUT:" line as it is spoken.
"""
import builtins
import sys

log = sys.argv[1]
_open = builtins.open


def _line_buffered(file, mode="r", *args, **kwargs):
    if file == log and ("w" in mode or "a" in mode):
        kwargs["buffering"] = 1
    return _open(file, mode, *args, **kwargs)


builtins.open = _line_buffered
sys.argv = ["/usr/bin/orca", "--debug-file=" + log]
with _open("/usr/bin/orca") as script:
    code = compile(script.read(), "/usr/bin/orca", "exec")
exec(code, {"__name__": "__main__", "__file__": "/usr/bin/orca"})
