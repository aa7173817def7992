#!/usr/bin/env bash
# The CPU time `pelyx monitor` takes under a receiver that fills its 115200 bit/s link:
# starts pelyx-sim --full-rate on a pseudo-terminal and the monitor on it, full screen in
# a tmux window of its own (or with its plain lines into /dev/null; or full screen with
# --share and one client reading the shared lines), lets it settle, then reads the
# monitor's user and system time from /proc/PID/stat over SECONDS and prints its share of
# one core.
# Usage: scripts/measure_monitor_cpu.sh [SECONDS] [BUILD_DIR] [screen|plain|share]
#        (defaults: 60, build, screen)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
build=${2:-build}
mode=${3:-screen}
settle=5
pelyx=$build/tools/pelyx
sim=$build/sim/pelyx-sim
for program in "$pelyx" "$sim"; do
  if [[ ! -x $program ]]; then
    echo "$program is missing: build it first (ninja -C $build pelyx pelyx-sim)" >&2
    exit 2
  fi
done
if [[ $mode != plain ]] && ! command -v tmux >/dev/null; then
  echo "tmux is needed for the screen mode (Debian package tmux)" >&2
  exit 2
fi

work=$(mktemp -d)
socket="pelyx-cpu-$$"
cleanup() {
  [[ $mode != plain ]] && tmux -L "$socket" kill-server 2>/dev/null || true
  [[ -n ${reader:-} ]] && kill "$reader" 2>/dev/null || true
  [[ -n ${monitor:-} ]] && kill "$monitor" 2>/dev/null || true
  [[ -n ${simpid:-} ]] && kill "$simpid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

"$sim" --pty --full-rate 115200 --seconds $((seconds + settle + 30)) >"$work/sim.out" 2>/dev/null &
simpid=$!
for _ in $(seq 50); do [[ -s $work/sim.out ]] && break; sleep 0.1; done
device=$(head -n 1 "$work/sim.out")
[[ -n $device ]] || { echo "pelyx-sim did not start" >&2; exit 1; }

share=()
if [[ $mode == share ]]; then
  port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  share=(--share "$port")
fi
if [[ $mode != plain ]]; then
  tmux -L "$socket" -f /dev/null new-session -d -x 120 -y 40 \
    "exec $pelyx monitor --port $device --position 54.37,10.19 ${share[*]}"
  monitor=$(tmux -L "$socket" display-message -p '#{pane_pid}')
else
  "$pelyx" monitor --port "$device" --position 54.37,10.19 >"$work/plain.out" 2>&1 &
  monitor=$!
fi

ticks() {  # user + system time of $monitor in clock ticks
  local stat
  stat=$(<"/proc/$monitor/stat") || { echo "the monitor has ended" >&2; exit 1; }
  stat=${stat##*) }  # the fields after the program's name
  read -r -a fields <<<"$stat"
  echo $((fields[11] + fields[12]))  # utime and stime: fields 14 and 15 of stat
}

sleep "$settle"  # connected and identified
if [[ $mode == share ]]; then
  bash -c "exec 3<>/dev/tcp/127.0.0.1/$port && exec cat <&3" >"$work/shared.out" &
  reader=$!
fi
hz=$(getconf CLK_TCK)
start_ticks=$(ticks)
start_ns=$(date +%s%N)
sleep "$seconds"
end_ticks=$(ticks)
end_ns=$(date +%s%N)

if [[ $mode != plain ]]; then
  tmux -L "$socket" capture-pane -p | grep -E '^(Channels|Damaged|Stations|Share)' || true
  [[ $mode == share ]] && echo "the client read $(wc -l <"$work/shared.out") lines"
else
  tail -n 1 "$work/plain.out"
fi
awk -v t=$((end_ticks - start_ticks)) -v hz="$hz" -v ns=$((end_ns - start_ns)) -v mode="$mode" \
  'BEGIN { cpu = t / hz; wall = ns / 1e9;
           printf "monitor (%s) at a full 115200 bit/s link: %.2f s CPU in %.1f s = %.2f %% of one core\n",
                  mode, cpu, wall, 100 * cpu / wall }'
