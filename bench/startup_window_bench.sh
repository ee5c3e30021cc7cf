#!/usr/bin/env bash
# First start to a visible window: the player against VLC's Qt interface (Debian's vlc-bin and
# vlc-plugin-qt, not a dependency of the build: install them for this benchmark), in turns under
# one Xvfb with one private session bus, each in a temporary home of its own. The first run of
# each is its first start in that home (the player's program folder holds no settings yet); the
# medians are over the runs after it. A round does that in fresh homes; after every round, the
# first starts and the medians, and at the end their ratios (the player's over VLC's) over the
# rounds: the median, the lowest and the highest.
#
#   bench/startup_window_bench.sh BUILD_DIR [RUNS] [ROUNDS]
#
# VLC refuses to run as root: run as root, the benchmark runs as the user "korvelbench", made
# for it when missing.
set -euo pipefail
build=$(cd "$1" && pwd) runs=${2:-15} rounds=${3:-1}
command -v vlc >/dev/null || { echo "vlc is not installed (apt install vlc-bin vlc-plugin-qt)" >&2; exit 1; }
if [ "$(id -u)" = 0 ]; then
  id -u korvelbench >/dev/null 2>&1 || useradd --create-home korvelbench
  exec runuser -u korvelbench -- "$(cd "$(dirname "$0")" && pwd)/$(basename "$0")" "$build" "$runs" "$rounds"
fi
root=$(mktemp -d)
xvfb=
trap '[ -z "$xvfb" ] || kill $xvfb 2>/dev/null || true; rm -rf "$root"' EXIT
for display in $(seq 90 130); do [ -e /tmp/.X11-unix/X$display ] || break; done
Xvfb :$display -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 50); do [ -e /tmp/.X11-unix/X$display ] && break; sleep 0.1; done

home() {  # name: the environment of a temporary home
  mkdir -p "$root/$1/config" "$root/$1/data" "$root/$1/cache" "$root/$1/run"
  chmod 700 "$root/$1/run"
  echo env HOME="$root/$1" XDG_CONFIG_HOME="$root/$1/config" XDG_DATA_HOME="$root/$1/data" \
    XDG_CACHE_HOME="$root/$1/cache" XDG_RUNTIME_DIR="$root/$1/run"
}

for round in $(seq "$rounds"); do
  rm -rf "${root:?}/korvel" "$root/vlc" "$root/program"
  # A program folder of the player's own, which it may write its settings into.
  cp -r "$build/program" "$root/program"
  rm -f "$root/program/Config.cfg"
  # shellcheck disable=SC2046  # home's words are meant to split
  DISPLAY=:$display QT_QPA_PLATFORM=xcb dbus-run-session -- "$build/bench/korvel_startup_window_bench" "$runs" \
    $(home korvel) "$root/program/korvel" -- \
    $(home vlc) vlc --intf qt --no-qt-privacy-ask --no-video-title-show | tee "$root/out" >&2
  awk -v round="$round" '$1 == "first" { first[$2] = $3 } $1 == "median" { median[$2] = $3 }
       END { printf "round %d: first start: korvel %s ms, VLC Qt %s ms, ratio %.2f\n", round, first[1], first[2], first[1] / first[2]
             printf "round %d: korvel median %s ms, VLC Qt median %s ms, ratio %.2f\n", round, median[1], median[2], median[1] / median[2] }' \
    "$root/out" | tee -a "$root/rounds"
done
summary() {  # what: the ratios of that line over the rounds
  grep "$1" "$root/rounds" | awk '{ print $NF }' | sort -n |
    awk -v what="$1" '{ r[NR] = $1 } END { printf "%s ratio over %d rounds: median %.2f, lowest %.2f, highest %.2f\n", what, NR, r[int((NR + 1) / 2)], r[1], r[NR] }'
}
summary "first start"
summary "median"
