# Counts the system calls of the thread that made bench_scan's trace marks (the GUI
# thread), between each "-begin" and "-end" mark, from `strace -f` output; prints them per
# URL for the window and the plain loop, the busiest calls, and the goal.
#   awk -v urls=200 -v goal=12 -f bench/syscalls.awk TRACE
{
    pid = $1
    if (match($0, /tarvolin-bench-mark\/[a-z]+-(begin|end)/)) {
        mark = substr($0, RSTART + 20, RLENGTH - 20)
        split(mark, parts, "-")
        if (parts[2] == "begin") {
            current = parts[1]
            thread = pid
            stretches[current]++
        } else {
            current = ""
        }
        next
    }
    # A call that strace splits in two is counted at its start.
    if (current != "" && pid == thread && $0 !~ /resumed>/) {
        name = $2
        sub(/\(.*/, "", name)
        total[current]++
        calls[current, name]++
    }
}
function perUrl(n, who) { return n / (stretches[who] * urls) }
END {
    for (who in total) {
        line = sprintf("  %-6s %5.1f system calls per URL on the GUI thread:", who, perUrl(total[who], who))
        for (key in calls) {
            split(key, k, SUBSEP)
            if (k[1] == who && perUrl(calls[key], who) >= 0.1) {
                line = line sprintf(" %s %.1f", k[2], perUrl(calls[key], who))
            }
        }
        print line
    }
    if (("window" in total) && ("plain" in total)) {
        w = perUrl(total["window"], "window")
        printf "goal: system calls per URL on the GUI thread, at most %d (plain loop %.1f): %.1f  %s\n", goal, perUrl(total["plain"], "plain"), w, (w <= goal ? "met" : "missed")
    } else {
        print "goal: system calls per URL on the GUI thread: not measured, no marks in the trace"
    }
}
