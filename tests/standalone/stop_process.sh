# Sourced by the standalone program's test scripts.
#
# stop PID SIGNAL: asks the process to end with the signal and kills it when it has not ended
# within 5 s. An empty or ended PID is fine.
stop() {
    local p=$1 signal=$2
    [ -n "$p" ] && kill -0 "$p" 2>/dev/null || return 0
    kill "-$signal" "$p" 2>/dev/null || true
    for _ in $(seq 1 50); do
        kill -0 "$p" 2>/dev/null || break
        sleep 0.1
    done
    kill -KILL "$p" 2>/dev/null || true
    wait "$p" 2>/dev/null || true
}
