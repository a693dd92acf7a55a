#!/usr/bin/env bash
# The desktop window (GTK 4 + WebKitGTK) beside the native terminals Debian ships (xterm,
# alacritty, kitty; foot needs Wayland and cannot run under Xvfb), all under one Xvfb, same font
# and size in cells, rounds interleaved. Per terminal: launch to window mapped, to the pane's
# program started and to its first prompt drawn, idle CPU, memory (PSS of all its processes,
# shells left out) with 1 and 20 panes, keystroke to screen, and 50 MB cat until its end marker is
# drawn. Figures are medians over the rounds, with the program's ratio to the best native terminal.
# Usage: desktop_bench.sh ORMAVEL SCREEN_WATCH [--quick] [--before OTHER_ORMAVEL]
#   --quick: 2 rounds, 30 s idle; --before: another build of the program (say, the main branch's,
#   installed) measured in the same rounds as "before".
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)

if [ -z "${DESKTOP_BENCH_TMP:-}" ]; then
  ormavel=$(realpath "${1:?usage: desktop_bench.sh ORMAVEL SCREEN_WATCH [--quick]}")
  watch=$(realpath "${2:?usage: desktop_bench.sh ORMAVEL SCREEN_WATCH [--quick]}")
  tmp=$(mktemp -d)
  trap 'rm -rf "$tmp"' EXIT
  mkdir -p "$tmp/home" && mkdir -m 700 "$tmp/run"
  DESKTOP_BENCH_TMP=$tmp HOME=$tmp/home XDG_DATA_HOME=$tmp/home/data XDG_CONFIG_HOME=$tmp/home/config \
    XDG_CACHE_HOME=$tmp/home/cache XDG_STATE_HOME=$tmp/home/state XDG_RUNTIME_DIR=$tmp/run NO_AT_BRIDGE=1 \
    "$root/tests/support/with_display.sh" dbus-run-session -- bash "$0" "$ormavel" "$watch" "${@:3}"
  exit
fi

ormavel=$1 watch=$2 tmp=$DESKTOP_BENCH_TMP before=""
rounds=3 idle_seconds=60 keys=40
shift 2
while [ $# -gt 0 ]; do
  case $1 in
    --quick) rounds=2 idle_seconds=30 ;;
    --before) before=$(realpath "$2"); shift ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
  shift
done
driver=$here/pane_driver.sh
export DESKTOP_BENCH_BIG=$tmp/big.txt

# 50 MB of a long file listing, the same text for every terminal.
listing=$(find /usr -printf '%M %u %g %10s %TY-%Tm-%Td %TH:%TM %p\n' 2>/dev/null)
while [ "$(stat -c %s "$DESKTOP_BENCH_BIG" 2>/dev/null || echo 0)" -lt 52428800 ]; do
  printf '%s\n' "$listing" >>"$DESKTOP_BENCH_BIG"
done
truncate -s 52428800 "$DESKTOP_BENCH_BIG"

terminals=(ormavel)
[ -z "$before" ] || terminals+=(before)
missing=()
for t in xterm alacritty kitty; do
  if command -v "$t" >/dev/null; then terminals+=("$t"); else missing+=("$t"); fi
done
[ ${#missing[@]} -eq 0 ] || echo "not installed: apt-get install ${missing[*]} (left out of the table)"
echo "foot: needs a Wayland compositor, cannot run under Xvfb (left out)"

font_px=13 # the program's default font size; the natives get the same in points at 96 dpi
font_pt=$(awk -v px=$font_px 'BEGIN { print px * 0.75 }')
cols=80 rows=24

# A fresh folder for one terminal's driver: its fifo and the lock the first pane takes.
new_run_dir() {
  local dir
  dir=$(mktemp -d "$tmp/run.XXXX")
  mkfifo "$dir/fifo"
  echo "$dir"
}

# Sets cmd to the command line that starts terminal NAME with the driver.
terminal_command() {
  case $1 in
    ormavel) cmd=(env SHELL="$driver" "$ormavel") ;;
    before) cmd=(env SHELL="$driver" "$before") ;;
    xterm) cmd=(xterm -fa 'DejaVu Sans Mono' -fs "$font_pt" -geometry "${cols}x${rows}" -e "$driver") ;;
    alacritty) cmd=(alacritty -o "font.normal.family='DejaVu Sans Mono'" -o font.size="$font_pt"
      -o window.dimensions.columns="$cols" -o window.dimensions.lines="$rows" -e "$driver") ;;
    kitty) cmd=(kitty -o font_family='DejaVu Sans Mono' -o font_size="$font_pt" -o initial_window_width="${cols}c"
      -o initial_window_height="${rows}c" -o remember_window_size=no -o cursor_blink_interval=0
      -o allow_remote_control=yes --listen-on "unix:$DESKTOP_BENCH_DIR/kitty.sock" "$driver") ;;
  esac
}

# Every process below PID (itself included), one pid a line.
tree_pids() {
  local all
  all=$(ps -e -o pid=,ppid=)
  local queue=("$1") pid child
  while [ ${#queue[@]} -gt 0 ]; do
    pid=${queue[0]} queue=("${queue[@]:1}")
    echo "$pid"
    for child in $(awk -v p="$pid" '$2 == p { print $1 }' <<<"$all"); do queue+=("$child"); done
  done
}
# The terminal's own processes: the tree without the shells and what they run.
own_pids() {
  local pid comm
  for pid in $(tree_pids "$1"); do
    comm=$(cat "/proc/$pid/comm" 2>/dev/null) || continue
    case $comm in bash | pane_driver.sh | cat | stty) ;; *) echo "$pid" ;; esac
  done
}
# "COMM TICKS" for each process (user + system clock ticks so far).
cpu_ticks() {
  local pid
  for pid in "$@"; do
    awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "/proc/$pid/stat" 2>/dev/null | sed "s|^|$(tr ' ' _ <"/proc/$pid/comm" 2>/dev/null) |"
  done
}
# PSS in KiB summed over the processes.
pss_kib() {
  local pid total=0 kib
  for pid in "$@"; do
    kib=$(awk '/^Pss:/ { print $2 }' "/proc/$pid/smaps_rollup" 2>/dev/null || echo 0)
    total=$((total + ${kib:-0}))
  done
  echo "$total"
}

results=$tmp/results # lines: TERMINAL FIGURE VALUE
record() { echo "$1 $2 $3" >>"$results"; }

# Ends a terminal: its whole process tree, without asking (the driver runs nothing).
end_terminal() {
  local pids
  pids=$(tree_pids "$1")
  # shellcheck disable=SC2086
  kill -TERM $pids 2>/dev/null || true
  local waited=0
  while kill -0 "$1" 2>/dev/null && [ $waited -lt 100 ]; do sleep 0.1; waited=$((waited + 1)); done
  # shellcheck disable=SC2086
  kill -KILL $pids 2>/dev/null || true
}

# Pointer over the window, which has the keyboard then (no window manager: focus follows it).
point_at_window() { xdotool mousemove 200 200; }

bash_count() { local n=0 pid; for pid in $(tree_pids "$1"); do [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = bash ] && n=$((n + 1)); done; echo $n; }
wait_for_shells() {
  local tries=0
  while [ "$(bash_count "$1")" -lt "$2" ]; do
    tries=$((tries + 1))
    [ $tries -lt 1200 ] || { echo "only $(bash_count "$1") of $2 shells started" >&2; return 1; }
    sleep 0.1
  done
}

# Opens more panes until 20 shells run: new tabs in the program and in kitty, new windows of
# alacritty's one process, more xterm processes (xterm has one window a process).
extra_xterms=()
add_panes() {
  local name=$1 pid=$2 i
  for ((i = 1; i < 20; i++)); do
    case $name in
      ormavel | before) point_at_window; xdotool key ctrl+shift+t; wait_for_shells "$pid" $((i)) ;;
      kitty) kitty @ --to "unix:$DESKTOP_BENCH_DIR/kitty.sock" launch --type=tab bash --noprofile --norc -i >/dev/null ;;
      alacritty) ALACRITTY_SOCKET=$(echo "$XDG_RUNTIME_DIR"/Alacritty-*-"$pid".sock) \
        alacritty msg create-window -e bash --noprofile --norc -i ;;
      xterm) setsid xterm -fa 'DejaVu Sans Mono' -fs "$font_pt" -geometry "${cols}x${rows}" -e bash --noprofile --norc -i &
        extra_xterms+=($!) ;;
    esac
  done
  if [ "$name" = xterm ]; then
    local n=0 x
    while [ $n -lt 19 ]; do n=0; for x in "${extra_xterms[@]}"; do n=$((n + $(bash_count "$x"))); done; sleep 0.1; done
  else
    wait_for_shells "$pid" 19
  fi
}

# One round of one terminal: launch, rest, idle, memory, keys, cat; then 20 panes.
measure() {
  local name=$1 dir pid mapped drawn start_ns ticks_before ticks_after
  dir=$(new_run_dir)
  export DESKTOP_BENCH_DIR=$dir
  # The program starts as after its first run, not with the last round's 20 tabs restored.
  rm -rf "$HOME" && cp -a "$tmp/home.first-run" "$HOME"
  terminal_command "$name"
  "$watch" launch red -- "${cmd[@]}" >"$dir/launch" || exit 1
  read -r pid mapped drawn start_ns <"$dir/launch"
  # Where start-up goes: to the window mapped, to the pane's program started (for the program: the
  # page loaded and asked for its first pane), to its first output drawn.
  record "$name" mapped_ms "$mapped"
  record "$name" shell_started_ms "$(awk -v s="$start_ns" -v t="$(cat "$dir/started")" 'BEGIN { printf "%.1f", (t - s) / 1e6 }')"
  record "$name" prompt_ms "$drawn"
  sleep 5 # let start-up work finish before idle is measured
  local pids
  pids=$(own_pids "$pid")
  # shellcheck disable=SC2086
  ticks_before=$(cpu_ticks $pids)
  sleep "$idle_seconds"
  # shellcheck disable=SC2086
  ticks_after=$(cpu_ticks $pids)
  local hz
  hz=$(getconf CLK_TCK)
  # Percent of one core over the idle time, summed, and per process name.
  paste -d' ' <(echo "$ticks_before") <(echo "$ticks_after") | awk -v s="$idle_seconds" -v hz="$hz" -v n="$name" \
    '{ d = ($4 - $2) * 100 / hz / s; total += d; by[$1] += d }
     END { printf "%s idle_cpu_pct %.2f\n", n, total; for (c in by) printf "%s idle_cpu_pct:%s %.2f\n", n, c, by[c] }' >>"$results"
  # shellcheck disable=SC2046
  record "$name" pss_1_mib "$(($(pss_kib $(own_pids "$pid")) / 1024))"
  if [ "$name" = ormavel ] || [ "$name" = before ]; then
    local p
    for p in $(own_pids "$pid"); do
      record "$name" "pss_1_mib:$(tr ' ' _ <"/proc/$p/comm")" "$(($(pss_kib "$p") / 1024))"
    done
  fi

  point_at_window
  "$watch" step "$dir/fifo" "keys $keys" green >/dev/null || exit 1
  "$watch" keys "$keys" >"$dir/keys.raw" || exit 1
  sort -n "$dir/keys.raw" >"$dir/keys"
  record "$name" key_median_ms "$(awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }' "$dir/keys")"
  record "$name" key_p90_ms "$(awk '{ a[NR] = $1 } END { print a[int(NR * 0.9)] }' "$dir/keys")"
  local cat_ms
  cat_ms=$("$watch" step "$dir/fifo" cat green) || exit 1
  record "$name" cat_50mb_ms "$cat_ms"

  extra_xterms=()
  add_panes "$name" "$pid"
  sleep 5 # the new panes' start-up settles
  local all
  all=$(own_pids "$pid")
  for p in "${extra_xterms[@]}"; do all+=" $(own_pids "$p")"; done
  # shellcheck disable=SC2086
  record "$name" pss_20_mib "$(($(pss_kib $all) / 1024))"
  for p in "${extra_xterms[@]}"; do end_terminal "$p"; done
  end_terminal "$pid"
}

# The program's first start makes its data folder and shows its first-run wizard over the pane:
# done once before the rounds, so every round starts as a user's later starts do. Tab then Return
# press the wizard's Skip.
dir=$(new_run_dir)
DESKTOP_BENCH_DIR=$dir SHELL=$driver setsid "$ormavel" >/dev/null 2>&1 &
pid=$!
tries=0
until [ -s "$dir/size" ]; do
  tries=$((tries + 1)); [ $tries -lt 1200 ] || { echo "the program's pane never started" >&2; exit 1; }
  sleep 0.1
done
sleep 3
point_at_window
xdotool key Tab Return
sleep 2
end_terminal "$pid"
cp -a "$HOME" "$tmp/home.first-run"
# The natives get the program's pane size in cells.
read -r rows cols <"$dir/size"

echo "desktop_bench: $rounds rounds, ${idle_seconds} s idle, $keys keys, ${cols}x${rows} cells, DejaVu Sans Mono ${font_px}px, on $(nproc) cores"
for ((round = 0; round < rounds; round++)); do
  # Each round starts with another terminal, so none is always first after a busy one.
  order=("${terminals[@]:round % ${#terminals[@]}}" "${terminals[@]:0:round % ${#terminals[@]}}")
  for name in "${order[@]}"; do
    measure "$name"
    echo "  round $((round + 1)): $name done"
  done
done

# The table: per figure the median over rounds, and for the program its ratio to the best native.
awk -v names="${terminals[*]}" '
  { key = $1 SUBSEP $2; v[key, ++n[key]] = $3; figures[$2] = 1 }
  function median(key,   i, j, t, k, a) {
    k = n[key]; for (i = 1; i <= k; i++) a[i] = v[key, i]
    for (i = 1; i <= k; i++) for (j = i + 1; j <= k; j++) if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t }
    return k % 2 ? a[(k + 1) / 2] : (a[k / 2] + a[k / 2 + 1]) / 2
  }
  END {
    split(names, t, " ")
    split("mapped_ms shell_started_ms prompt_ms idle_cpu_pct pss_1_mib pss_20_mib key_median_ms key_p90_ms cat_50mb_ms", order, " ")
    printf "%-16s", "figure"; for (i = 1; i in t; i++) printf "%12s", t[i]; printf "%14s\n", "ormavel/best"
    for (o = 1; o in order; o++) {
      f = order[o]; best = ""
      printf "%-16s", f
      for (i = 1; i in t; i++) {
        key = t[i] SUBSEP f
        if (!(key in n)) { printf "%12s", "-"; continue }
        m = median(key); printf "%12.1f", m
        if (i > 1 && t[i] != "before" && (best == "" || m < best)) best = m
      }
      om = median(t[1] SUBSEP f)
      if (best == "") printf "%14s\n", "-"; else if (best > 0) printf "%14.2f\n", om / best; else printf "%14s\n", "best=0"
    }
    print "the program by process (medians):"
    for (f in figures) {
      if (f !~ /:/ || !((t[1] SUBSEP f) in n)) continue
      printf "  %-36s %8.1f", f, median(t[1] SUBSEP f)
      if ((t[2] SUBSEP f) in n && t[2] == "before") printf "   before %8.1f", median(t[2] SUBSEP f)
      printf "\n"
    }
  }' "$results"
