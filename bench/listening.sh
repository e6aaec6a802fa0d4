#!/usr/bin/env bash
# listening.sh CMD...: runs CMD while bench/listener.py listens on the accessibility bus as
# a screen reader would; prints what it heard, by event type, to standard error at the end.
set -u
here=$(cd "$(dirname "$0")" && pwd)
ready=$(mktemp)
/usr/bin/python3 "$here/listener.py" >"$ready" &
listener=$!
for _ in $(seq 100); do grep -q listening "$ready" && break; sleep 0.1; done
grep -q listening "$ready" || { echo "listening.sh: the listener did not start" >&2; exit 2; }
"$@"
status=$?
kill -TERM "$listener"
wait "$listener"
rm -f "$ready"
exit $status
