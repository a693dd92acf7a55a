#!/usr/bin/env bash
# What each terminal runs in the desktop benchmark (as the program's SHELL, or as the native
# terminal's command). The first one started in $DESKTOP_BENCH_DIR takes words from its fifo and
# answers with bars of one colour that screen_watch looks for: a red bar as its prompt; "cat"
# prints the 50 MB file and then a green bar; "keys N" shows a green bar and then, for each of N
# keys, shows or takes away a red bar. Any later pane is a plain interactive bash.
set -u
dir=${DESKTOP_BENCH_DIR:?}
mkdir "$dir/controller" 2>/dev/null || exec bash --noprofile --norc -i
date +%s%N >"$dir/started"
bar() { printf '\e[H\e[2J\e[48;2;%sm%24s\e[0m' "$1" ''; }
stty size >"$dir/size"
bar '255;0;0'
while read -r word count <"$dir/fifo"; do
  case $word in
    cat)
      printf '\e[H\e[2J'
      cat "${DESKTOP_BENCH_BIG:?}"
      bar '0;255;0' ;;
    keys)
      stty raw -echo
      bar '0;255;0'
      for ((i = 0; i < count; i++)); do
        IFS= read -rsn1 _
        if ((i % 2 == 0)); then bar '255;0;0'; else printf '\e[H\e[2J'; fi
      done
      stty sane ;;
  esac
done
