#!/usr/bin/env bash
# First start to a visible window: the player against VLC's Qt interface (Debian's vlc-bin and
# vlc-plugin-qt, not a dependency of the build: install them for this benchmark), side by side
# under one Xvfb with one private session bus, each in a temporary home of its own that one run
# has warmed up. Prints each program's median and their ratio (the player's over VLC's).
#
#   bench/startup_window_bench.sh BUILD_DIR [RUNS]
set -euo pipefail
build=$(cd "$1" && pwd) runs=${2:-15}
tool=$build/bench/korvel_startup_window_bench
command -v vlc >/dev/null || { echo "vlc is not installed (apt install vlc-bin vlc-plugin-qt)" >&2; exit 1; }
root=$(mktemp -d)
trap 'kill $xvfb 2>/dev/null || true; rm -rf "$root"' EXIT
for display in $(seq 90 130); do [ -e /tmp/.X11-unix/X$display ] || break; done
Xvfb :$display -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 50); do [ -e /tmp/.X11-unix/X$display ] && break; sleep 0.1; done

measure() {  # name, then the program and its arguments
  local name=$1; shift
  mkdir -p "$root/$name/config" "$root/$name/data" "$root/$name/cache" "$root/$name/run"
  chmod 700 "$root/$name/run"
  env DISPLAY=:$display HOME="$root/$name" XDG_CONFIG_HOME="$root/$name/config" \
    XDG_DATA_HOME="$root/$name/data" XDG_CACHE_HOME="$root/$name/cache" XDG_RUNTIME_DIR="$root/$name/run" \
    QT_QPA_PLATFORM=xcb dbus-run-session -- "$tool" "$runs" "$@" | tee "$root/$name.out" >&2
  sed -n 's/^median //p' "$root/$name.out"
}

korvel=$(measure korvel "$build/program/korvel")
vlc=$(measure vlc vlc --intf qt --no-qt-privacy-ask --no-video-title-show)
awk -v k="$korvel" -v v="$vlc" 'BEGIN { printf "korvel median %s ms, VLC Qt median %s ms, ratio %.2f\n", k, v, k / v }'
