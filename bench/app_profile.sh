#!/usr/bin/env bash
# Where the running program's CPU goes: a perf profile of the Release program on a private Xvfb
# server with the simulated controller at 1000 reports/s, the throttle page showing, as
# bench/app_bench.sh runs it. Prints the program's own functions and the libraries by their
# share of the samples (children included), and the CPU of each thread and of the X server.
#   bench/app_profile.sh [BUILD_DIR] [VALUES] [KEYS] [SECONDS]
#     BUILD_DIR defaults to build/release; VALUES is ORVO_SIM_VALUES (default sweep:4, or e.g.
#     still:32768,16384,0); KEYS 3 assigns keyboard keys A, B and C to the presets (default 0);
#     SECONDS (default 15) is the profile's length. The perf data stays in the printed folder.
# Needs perf (Debian: linux-perf). Without hardware counters it samples the cpu-clock.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$top/build/release}" && pwd)
values=${2:-sweep:4}
keys=${3:-0}
seconds=${4:-15}
program=$build/app/orvo-pedals-calibration
[ -x "$program" ] || { echo "app_profile: no program $program" >&2; exit 2; }
command -v perf >/dev/null || { echo "app_profile: perf is missing (linux-perf)" >&2; exit 2; }

dir=$(mktemp -d /tmp/orvo-app-profile-XXXXXX)
xvfb_pid=
program_pid=
cleanup() {
  [ -n "$program_pid" ] && kill -9 "$program_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT
cp "$top/res/beep.mp3" "$dir/"
mkdir -m 700 "$dir/runtime"
if [ "$keys" -gt 0 ]; then
  printf '[JOY]\nthrottle_A_joy=-1\nthrottle_A_but=65\nthrottle_B_joy=-1\nthrottle_B_but=66\nthrottle_C_joy=-1\nthrottle_C_but=67\n' \
    >"$dir/presets.ini"
fi

export XAUTHORITY=$dir/Xauthority
cookie=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
xauth -q -f "$XAUTHORITY" add :0 . "$cookie" 2>/dev/null
mkfifo "$dir/display"
Xvfb -displayfd 3 -auth "$XAUTHORITY" -screen 0 1280x1024x24 -nolisten tcp -noreset \
  3>"$dir/display" >/dev/null 2>&1 &
xvfb_pid=$!
read -r display_num <"$dir/display"
xauth -q -f "$XAUTHORITY" add ":${display_num}" . "$cookie"
export DISPLAY=":${display_num}"

# In namespaces of its own, so that no other copy running on the machine (another build's
# tests, say) counts it or is counted by it.
(cd "$dir" && XDG_RUNTIME_DIR="$dir/runtime" LD_LIBRARY_PATH="$build/hid/sim" \
  ORVO_SIM_RATE=1000 ORVO_SIM_CONTROLLER=0 ORVO_SIM_VALUES="$values" ORVO_SIM_STATE= \
  exec unshare --user --map-root-user --net --pid --fork --mount-proc --kill-child \
  "$program" >/dev/null 2>"$dir/stderr") &
namespace_pid=$!
until xdotool search --all --onlyvisible --name '^Orvo Zantor Pedals - ' >/dev/null 2>&1; do
  kill -0 "$namespace_pid" 2>/dev/null || { cat "$dir/stderr" >&2; exit 1; }
  sleep 0.02
done
program_pid=$(pgrep -P "$namespace_pid")
sleep 2  # the connection and its live apply

cpu_ns() { cat /proc/"$1"/task/*/schedstat | awk '{sum += $1} END {printf "%d", sum}'; }
program0=$(cpu_ns "$program_pid"); xvfb0=$(cpu_ns "$xvfb_pid")
perf record -q -e cpu-clock -F 4000 --call-graph dwarf,8192 -o "$dir/perf.data" \
  -p "$program_pid" -- sleep "$seconds" >/dev/null 2>&1
program1=$(cpu_ns "$program_pid"); xvfb1=$(cpu_ns "$xvfb_pid")
# perf's own work on the process (unwinding) is counted too: compare runs, not absolutes.
awk -v p=$((program1 - program0)) -v x=$((xvfb1 - xvfb0)) -v s="$seconds" \
  'BEGIN {printf "CPU over %d s under perf: program %.2f %%, X server %.2f %%\n\n", s, p / s / 1e7, x / s / 1e7}'

echo "the program's functions, children included:"
perf report -i "$dir/perf.data" --children --sort sym --stdio -g none 2>/dev/null |
  grep -E '^ +[0-9]' | grep -E 'app::|pages::|chart::|devlink::|platform::|orvo::|Idle|wxTimerImpl::SendEvent|start_thread|g_main_context_dispatch' |
  head -40
echo
echo "by library, self:"
perf report -i "$dir/perf.data" --no-children --sort dso --stdio -g none 2>/dev/null |
  grep -E '^ +[0-9]' | head -15
echo
echo "perf data: $dir/perf.data"
