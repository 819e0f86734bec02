# Sourced by the scripts: runs a long step (configuring, building) with its
# whole output in a log file and one line on the terminal; when the step
# fails, it shows the end of the log and says where the whole log is.
# usage: quietly "Building Velorn" build/logs/build.log COMMAND [ARGS...]
quietly () {
    local label="$1" log="$2"
    shift 2
    mkdir -p "$(dirname "$log")"
    printf '%s ... ' "$label"

    local status=0
    "$@" > "$log" 2>&1 || status=$?

    if [ "$status" -eq 0 ]; then
        echo "done"
        return 0
    fi

    echo "failed"
    tail -n 40 "$log"
    echo "The whole output is in $log"
    return "$status"
}
