# Counts the system calls of every thread of bench_scan between each "window-begin" and
# "window-end" mark of its GUI thread, from `strace -f` output, and prints them per URL,
# thread by thread (named by the benchmark's "thread-<id>-<name>" marks; the web server
# that it forks is left out), with the busiest calls of each; then the goals for all the
# threads together and for the D-Bus thread of the accessibility bridge.
#   awk -v urls=2000 -v allgoal=13 -v busgoal=1 -f bench/threadcalls.awk TRACE
{
    pid = $1
    if (match($0, /tarvolin-bench-mark\/thread-[0-9]+-[^"]*/)) {
        mark = substr($0, RSTART + 27, RLENGTH - 27)
        dash = index(mark, "-")
        names[substr(mark, 1, dash - 1)] = substr(mark, dash + 1)
        next
    }
    if (match($0, /tarvolin-bench-mark\/window-(begin|end)/)) {
        inside = ($0 ~ /window-begin/)
        if (inside) {
            gui = pid
            stretches++
        }
        next
    }
    # A call that strace splits in two is counted at its start.
    if (inside && $0 !~ /resumed>/ && $0 !~ /^[0-9]+ +\+\+\+/ && $0 !~ /^[0-9]+ +---/) {
        name = $2
        sub(/\(.*/, "", name)
        total[pid]++
        calls[pid, name]++
    }
}
function perUrl(n) { return n / (stretches * urls) }
END {
    if (stretches == 0) {
        print "goal: system calls per URL of the bus thread: not measured, no marks in the trace"
        exit
    }
    # Only the benchmark's own threads: the forked web server is traced too.
    for (t in total) if (t in names) all += total[t]
    printf "  %5.1f system calls per URL in all threads of the program\n", perUrl(all)
    bus = -1
    for (t in total) {
        if (!(t in names)) continue
        who = (t in names) ? names[t] : "thread " t
        if (t == gui) who = who " (GUI)"
        line = sprintf("  %5.1f %-24s", perUrl(total[t]), who)
        for (key in calls) {
            split(key, k, SUBSEP)
            if (k[1] == t && perUrl(calls[key]) >= 0.1) {
                line = line sprintf(" %s %.1f", k[2], perUrl(calls[key]))
            }
        }
        print line
        if (names[t] ~ /^QDBusConnection/) bus = (bus < 0 ? 0 : bus) + perUrl(total[t])
    }
    if (bus < 0) bus = 0
    if (allgoal > 0) {
        printf "goal: system calls per URL in all threads of the program, at most %d: %.1f  %s\n", allgoal, perUrl(all), (perUrl(all) <= allgoal ? "met" : "missed")
    }
    printf "goal: system calls per URL of the D-Bus thread (QDBusConnection), at most %d: %.1f  %s\n", busgoal, bus, (bus <= busgoal ? "met" : "missed")
}
