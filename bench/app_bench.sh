#!/usr/bin/env bash
# The whole program beside a floor program (bench/app_floor.cpp: the least a wx program does to
# show the same live display on the same timers), under one Xvfb server with the simulated
# controller at 1000 reports/s and the throttle page showing. The two run alternately, one
# after the other, so that the ratio holds on a busy machine; each run is a fresh start in a
# fresh folder, with a runtime folder (XDG_RUNTIME_DIR) of its own.
#
# The server is set up as a desktop's is: one toolkit program runs before the first measured
# start, so that the root window holds GDK_VISUALS (the server keeps root properties, -noreset)
# and no later GTK start probes GLX for its visuals. Whatever GL driver a measured process
# maps is then its own.
#
# Cases: moving and still pedal, without and with three keyboard hot keys assigned. Every run
# gives the time from the start to the shown window, and 4 s after the start the private dirty
# memory (Private_Dirty of /proc/PID/smaps_rollup: heap, stacks, written data, what the process
# itself costs), the RSS and whether Mesa's libLLVM or a GL driver is mapped; then the CPU share
# of one core over SECONDS.
# Prints every run in turn, the ratios to the floor with min / median / max over the rounds,
# and PASS or FAIL per target:
#   start to shown window <= 1.5 x the floor's (median of the per-round ratios);
#   private dirty memory <= 1.5 x the floor's (median);
#   no libLLVM and no GL driver mapped 4 s after the start (every run);
#   CPU <= 1.1 x the floor's in each of the four cases (median).
# A benchmark, not a test: nothing here runs under ctest, and the exit status says only whether
# it could measure.
#   bench/app_bench.sh [BUILD_DIR] [SECONDS] [ROUNDS]
#     BUILD_DIR defaults to build/release; SECONDS (default 10) is one CPU measurement; ROUNDS
#     (default 5) is the number of program/floor pairs per case.
#   ORVO_BENCH_FLOOR names another floor program (to measure an older build beside the same floor).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$top/build/release}" && pwd)
seconds=${2:-10}
rounds=${3:-5}
program=
for name in orvo-pedals-calibration orvo-pedals-calibrationd; do
  [ -x "$build/app/$name" ] && { program=$build/app/$name; break; }
done
[ -n "$program" ] || { echo "app_bench: no program in $build/app" >&2; exit 2; }
floor=${ORVO_BENCH_FLOOR:-$build/bench/app_floor}
[ -x "$floor" ] || { echo "app_bench: no floor program $floor" >&2; exit 2; }
sample_ms=4000  # memory and mappings are read this long after the start

workdir=$(mktemp -d /tmp/orvo-app-bench-XXXXXX)
running_pid=
xvfb_pid=
cleanup() {
  [ -n "$running_pid" ] && kill "$running_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$workdir"
}
trap cleanup EXIT
# The server picks a free display itself and writes its number once it takes connections.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$workdir/display" \
  >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 400); do
  grep -q . "$workdir/display" 2>/dev/null && break
  kill -0 "$xvfb_pid" 2>/dev/null || break
  sleep 0.05
done
grep -q . "$workdir/display" 2>/dev/null || { echo "app_bench: no X server could be started" >&2; exit 2; }
export DISPLAY=":$(head -n1 "$workdir/display")"

# The program runs as a copy under a name of its own, with what it finds beside itself: the
# single-instance check counts copies by name, so the bench neither refuses to run beside the
# program that others run on the machine nor stops it from starting; the script's pid in the
# name keeps two benches apart.
mkdir "$workdir/app" "$workdir/platform"
cp "$program" "$workdir/app/orvo-pedals-bench-$$"
cp "$build/app/libmcHID.so" "$workdir/app/"
for helper in "$build"/app/orvo-pedals-gl-check*; do
  [ -x "$helper" ] && cp "$helper" "$workdir/app/"
done
cp -P "$build"/platform/liborvo_platform.so* "$workdir/platform/"
program_name=$(basename "$program")
program=$workdir/app/orvo-pedals-bench-$$

ticks=$(getconf CLK_TCK)
now_ms() { date +%s%3N; }
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
results=$workdir/results

# start WHO VALUES KEYS DIR: starts WHO (program or floor) in DIR; sets running_pid.
start() {
  local who=$1 values=$2 keys=$3 dir=$4
  case $who in
    program)
      (cd "$dir" && XDG_RUNTIME_DIR="$dir/runtime" LD_LIBRARY_PATH="$build/hid/sim" \
        ORVO_SIM_RATE=1000 ORVO_SIM_CONTROLLER=0 ORVO_SIM_VALUES="$values" ORVO_SIM_STATE= \
        exec "$program" >/dev/null 2>"$dir/stderr") &
      ;;
    floor)
      (cd "$dir" && XDG_RUNTIME_DIR="$dir/runtime" ORVO_SIM_VALUES="$values" \
        ORVO_FLOOR_HOT_KEYS="$keys" exec "$floor" >/dev/null 2>"$dir/stderr") &
      ;;
  esac
  running_pid=$!
}

# wait_shown WHO START_MS DIR: waits for WHO's window to be mapped.
wait_shown() {
  local who=$1 start=$2 dir=$3 pattern='^Orvo floor$'
  [ "$who" = program ] && pattern='^Orvo Zantor Pedals - '
  until xdotool search --all --onlyvisible --pid "$running_pid" --name "$pattern" >/dev/null 2>&1; do
    if ! kill -0 "$running_pid" 2>/dev/null; then
      echo "app_bench: $who ended before its window showed:" >&2
      cat "$dir/stderr" >&2
      exit 1
    fi
    [ $(( $(now_ms) - start )) -gt 20000 ] && { echo "app_bench: no $who window after 20 s" >&2; exit 1; }
    sleep 0.005
  done
}

stop() {
  kill "$running_pid" 2>/dev/null || true
  wait "$running_pid" 2>/dev/null || true
  running_pid=
}

# Mesa's LLVM, and the GL drivers: the DRI and gallium drivers, GLX's vendor library, EGL.
gl_driver_regex='(_dri\.so|libgallium|libGLX_mesa|libEGL_mesa|libglapi)'

# run WHO VALUES KEYS ROUND: a fresh start of WHO; appends one line to $results:
#   who values keys round shown_ms cpu_percent dirty_kB rss_kB llvm gl
run() {
  local who=$1 values=$2 keys=$3 round=$4 dir
  dir=$(mktemp -d "$workdir/run-XXXXXX")
  cp "$top/res/beep.mp3" "$dir/"
  # A runtime folder of its own: what a session has there (a sound server, a settings daemon)
  # would otherwise change what is measured, from one caller to the next.
  mkdir -m 700 "$dir/runtime"
  if [ "$keys" -gt 0 ]; then
    # Keyboard keys A, B and C on the three throttle presets.
    printf '[JOY]\nthrottle_A_joy=-1\nthrottle_A_but=65\nthrottle_B_joy=-1\nthrottle_B_but=66\nthrottle_C_joy=-1\nthrottle_C_but=67\n' \
      >"$dir/presets.ini"
  fi
  local t_start
  t_start=$(now_ms)
  start "$who" "$values" "$keys" "$dir"
  wait_shown "$who" "$t_start" "$dir"
  local shown=$(( $(now_ms) - t_start ))
  local rest=$(( sample_ms - ($(now_ms) - t_start) ))
  [ "$rest" -gt 0 ] && sleep "$(awk -v ms="$rest" 'BEGIN {printf "%.3f", ms / 1000}')"
  local dirty rss llvm=no gl=no
  read -r dirty rss < <(awk '/^Private_Dirty:/ {dirty = $2} /^Rss:/ {rss = $2}
    END {print dirty, rss}' "/proc/$running_pid/smaps_rollup")
  grep -q 'libLLVM' "/proc/$running_pid/maps" && llvm=yes
  grep -Eq "$gl_driver_regex" "/proc/$running_pid/maps" && gl=yes
  local ticks0 t0 ticks1 t1 cpu
  ticks0=$(cpu_ticks "$running_pid"); t0=$(now_ms)
  sleep "$seconds"
  ticks1=$(cpu_ticks "$running_pid"); t1=$(now_ms)
  cpu=$(awk -v dt=$(( ticks1 - ticks0 )) -v ticks="$ticks" -v ms=$(( t1 - t0 )) \
    'BEGIN {printf "%.3f", 100 * dt / ticks / (ms / 1000)}')
  stop
  echo "$who $values $keys $round $shown $cpu $dirty $rss $llvm $gl" >>"$results"
  printf '%-7s %-22s keys %d round %d: shown %5d ms, private dirty %6.1f MB, RSS %6.1f MB, libLLVM %-3s GL driver %-3s CPU %6.2f%%\n' \
    "$who" "$values" "$keys" "$round" "$shown" "$(awk -v k="$dirty" 'BEGIN {print k / 1024}')" \
    "$(awk -v k="$rss" 'BEGIN {print k / 1024}')" "$llvm" "$gl" "$cpu"
}

# As on a desktop: a toolkit program has run on this server before.
dir=$(mktemp -d "$workdir/first-XXXXXX")
mkdir -m 700 "$dir/runtime"
t_start=$(now_ms)
start floor "sweep:4" 0 "$dir"
wait_shown floor "$t_start" "$dir"
stop
if xprop -root GDK_VISUALS 2>/dev/null | grep -q '='; then
  echo "root window GDK_VISUALS set by a first toolkit program"
else
  echo "app_bench: the first toolkit program left no GDK_VISUALS on the root window" >&2
fi

load_before=$(cut -d' ' -f1-3 /proc/loadavg)
moving=sweep:4
still=still:32768,16384,0
for values in "$moving" "$still"; do
  for keys in 0 3; do
    for round in $(seq "$rounds"); do
      # Alternate which goes first, so that a drift in the load falls on both.
      if [ $((round % 2)) -eq 1 ]; then
        run program "$values" "$keys" "$round"; run floor "$values" "$keys" "$round"
      else
        run floor "$values" "$keys" "$round"; run program "$values" "$keys" "$round"
      fi
    done
  done
done
load_after=$(cut -d' ' -f1-3 /proc/loadavg)

awk -v program="$program_name" -v cores="$(nproc)" -v seconds="$seconds" \
    -v rounds="$rounds" -v before="$load_before" -v after="$load_after" \
    -v moving="$moving" '
  function sort(a, n,   i, j, t) {
    for (i = 2; i <= n; i++) { t = a[i]; for (j = i - 1; j >= 1 && a[j] > t; j--) a[j + 1] = a[j]; a[j + 1] = t }
  }
  # min / median / max of a[1..n] into the string "min / median / max".
  function mmm(a, n, fmt,   med) {
    sort(a, n)
    med = n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
    return sprintf(fmt " / " fmt " / " fmt, a[1], med, a[n])
  }
  function median(a, n) { sort(a, n); return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2 }
  function casename(k,   f) { split(k, f, " "); return (f[1] == moving ? "moving" : "still") ", keys " f[2] }
  { key = $2 " " $3; id = key " " $4
    shown[$1, id] = $5; cpu[$1, id] = $6; dirty[$1, id] = $7; rss[$1, id] = $8
    if ($1 == "program") { llvm += ($9 == "yes"); gl += ($10 == "yes"); runs++ }
    if (!(key in seen)) { seen[key] = 1; order[++cases] = key }
    if (!(id in seenid)) { seenid[id] = 1; ids[++nids] = id; idkey[id] = key } }
  END {
    printf "\nprogram %s, simulated controller at 1000 reports/s; floor bench/app_floor\n", program
    printf "%d rounds of %d s per case, alternating; load average %s before, %s after (%d cores)\n\n",
      rounds, seconds, before, after, cores
    # Every start, in every case, is a fresh start: all of them count for the start and memory.
    n = 0
    for (i = 1; i <= nids; i++) {
      id = ids[i]
      if (!(("program", id) in shown) || !(("floor", id) in shown)) continue
      n++
      rs[n] = shown["program", id] / shown["floor", id]; rd[n] = dirty["program", id] / dirty["floor", id]
      rr[n] = rss["program", id] / rss["floor", id]
      ps[n] = shown["program", id]; fs[n] = shown["floor", id]
      pd[n] = dirty["program", id] / 1024; fd[n] = dirty["floor", id] / 1024
      pr[n] = rss["program", id] / 1024; fr[n] = rss["floor", id] / 1024
    }
    printf "%d starts each, min / median / max      program                 floor                   ratio\n", n
    printf "start to shown window (ms)   %-23s %-23s %s\n", mmm(ps, n, "%d"), mmm(fs, n, "%d"), mmm(rs, n, "%.2f")
    printf "private dirty (MB)           %-23s %-23s %s\n", mmm(pd, n, "%.1f"), mmm(fd, n, "%.1f"), mmm(rd, n, "%.2f")
    printf "RSS (MB)                     %-23s %-23s %s\n", mmm(pr, n, "%.1f"), mmm(fr, n, "%.1f"), mmm(rr, n, "%.2f")
    printf "program starts with libLLVM mapped at 4 s: %d of %d; with a GL driver: %d of %d\n\n", llvm, runs, gl, runs
    start_ratio = median(rs, n); dirty_ratio = median(rd, n)

    printf "CPU, %% of one core     program (mean)  floor (mean)   ratio min / median / max\n"
    cpu_pass = 1
    for (c = 1; c <= cases; c++) {
      k = order[c]; m = 0; sp = 0; sf = 0
      for (i = 1; i <= nids; i++) {
        id = ids[i]
        if (idkey[id] != k || !(("program", id) in cpu) || !(("floor", id) in cpu)) continue
        m++; sp += cpu["program", id]; sf += cpu["floor", id]
        rc[m] = cpu["floor", id] > 0 ? cpu["program", id] / cpu["floor", id] : 0
      }
      r = mmm(rc, m, "%.2f"); med = median(rc, m)
      if (med > 1.1) cpu_pass = 0
      printf "%-22s %8.2f%%      %8.2f%%      %s  %s\n", casename(k), sp / m, sf / m, r, med <= 1.1 ? "PASS" : "FAIL"
    }
    printf "\ntargets (medians of the per-round ratios)\n"
    printf "  start to shown window <= 1.5 x floor: %.2f  %s\n", start_ratio, start_ratio <= 1.5 ? "PASS" : "FAIL"
    printf "  private dirty memory  <= 1.5 x floor: %.2f  %s\n", dirty_ratio, dirty_ratio <= 1.5 ? "PASS" : "FAIL"
    printf "  no libLLVM or GL driver mapped at 4 s: %s\n", llvm + gl == 0 ? "PASS" : "FAIL"
    printf "  CPU <= 1.1 x floor in all four cases: %s\n", cpu_pass ? "PASS" : "FAIL"
  }' "$results"
