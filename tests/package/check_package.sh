#!/usr/bin/env bash
# One check of the Debian package in DEB_DIR (the one korvel_*.deb there):
#   check_package.sh lintian|layout|desktop_entry|metainfo DEB_DIR PROGRAM_FOLDER
# PROGRAM_FOLDER is the build's program folder, whose files the package must carry.
set -euo pipefail
check=$1 dir=$2 program=$3
debs=("$dir"/korvel_*_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "not one package in $dir: ${debs[*]}" >&2; exit 1; }
deb=${debs[0]}
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"
failed=0
fail() { echo "FAIL: $*" >&2; failed=1; }

desktop=$root/usr/share/applications/korvel.desktop
metainfo=$(ls "$root"/usr/share/metainfo/*.metainfo.xml)
# The MimeType list of the desktop entry, one a line.
desktop_types() { sed -n 's/^MimeType=//p' "$desktop" | tr ';' '\n' | sed '/^$/d'; }

case $check in
lintian)
  # Errors and warnings fail; the package's own overrides say why the few it has are there.
  lintian --fail-on error,warning "$deb" || fail "lintian reports errors or warnings"
  ;;

layout)
  # The links in /usr/bin lead into the program folder.
  for pair in korvel:korvel korvel-mediainfo:korvel-mediainfo korvel-associate:associate; do
    link=$root/usr/bin/${pair%%:*}
    [ "$(readlink "$link")" = "../lib/korvel/${pair#*:}" ] || fail "$link -> $(readlink "$link")"
    [ -x "$root/usr/lib/korvel/${pair#*:}" ] || fail "no program usr/lib/korvel/${pair#*:}"
  done
  # Every file of the build's program folder but the settings is in the package.
  while IFS= read -r file; do
    [ -e "$root/usr/lib/korvel/$file" ] || fail "usr/lib/korvel/$file is missing"
  done < <(cd "$program" && find . -type f ! -name 'Config.cfg*' -printf '%P\n')
  [ -z "$(find "$root" -name 'Config.cfg*')" ] || fail "the package carries settings"
  # Manual pages, gzipped, that man renders without complaint.
  for page in korvel korvel-mediainfo korvel-associate; do
    man=$root/usr/share/man/man1/$page.1.gz
    [ -f "$man" ] || { fail "no manual page $page"; continue; }
    complaints=$(zcat "$man" | LC_ALL=C.UTF-8 groff -man -ww -z 2>&1) || fail "groff failed on $page"
    [ -z "$complaints" ] || fail "$page: $complaints"
  done
  # The icon in every size the hicolor theme looks in, each as large as its folder says.
  for size in 16 22 24 32 48 64 128 256; do
    icon=$root/usr/share/icons/hicolor/${size}x${size}/apps/korvel.png
    file -b "$icon" | grep -q "PNG image data, $size x $size," || fail "$icon: $(file -b "$icon")"
  done
  grep -q '<svg' "$root/usr/share/icons/hicolor/scalable/apps/korvel.svg" || fail "no scalable icon"
  for doc in copyright changelog.gz; do
    [ -f "$root/usr/share/doc/korvel/$doc" ] || fail "no usr/share/doc/korvel/$doc"
  done
  [ -s "$root/usr/share/korvel/screenshots/main-window.png" ] || fail "no screenshot"
  # The fields: the version of the programs, the tools and engine plugins the player needs.
  version=$(dpkg-deb -f "$deb" Version)
  [ "$(dpkg-deb -f "$deb" Version)" = "$("$root/usr/bin/korvel" --version | sed 's/^Korvel //')" ] \
    || fail "package version $version is not the player's"
  depends=$(dpkg-deb -f "$deb" Depends)
  # The control library's header, for hosts of other vendors.
  cmp -s "$root/usr/include/korvel/quillon.h" "$(dirname "$0")/../../trayctl/quillon.h" || fail "no usr/include/korvel/quillon.h"
  for needed in ffmpeg vlc-plugin-base vlc-plugin-video-output libvlc-bin libvlc5 libqt6widgets6 qt6-qpa-plugins; do
    grep -Eq "(^|, )$needed( |,|$)" <<<"$depends" || fail "Depends lacks $needed: $depends"
  done
  [ "$(dpkg-deb -f "$deb" Recommends)" = mpgtx ] || fail "Recommends: $(dpkg-deb -f "$deb" Recommends)"
  ;;

desktop_entry)
  add=$root/usr/share/applications/korvel_playlist_add.desktop
  desktop-file-validate "$desktop" "$add" || fail "desktop-file-validate"
  grep -qx 'Exec=korvel %f' "$desktop" || fail "the entry does not open one file with korvel"
  # "Add to Korvel Playlist" runs the player's add-only form, for the same types.
  grep -qx 'Exec=korvel %f "\*Add"' "$add" || fail "the Add to Korvel Playlist entry does not run the add-only form"
  cmp <(grep '^MimeType=' "$desktop") <(grep '^MimeType=' "$add") || fail "the two entries list other types"
  # Each extension of the player's types has a MIME type the entry lists, in the system's
  # database with the package's declarations added (the globs shared-mime-info compiles).
  mime=$root/mime
  mkdir -p "$mime/packages"
  cp /usr/share/mime/packages/*.xml "$root/usr/share/mime/packages/korvel.xml" "$mime/packages/"
  update-mime-database "$mime" >/dev/null
  for ext in wav flv mka mkv mp3 mpg mpe mpeg aac mp4 m4v m4a ogm ogg mov hdmov qt 3gp 3gpp 3g2 avi wma wmv asf; do
    types=$(awk -F: -v glob="*.$ext" 'tolower($3) == glob { print $2 }' "$mime/globs2")
    [ -n "$types" ] || { fail ".$ext has no MIME type"; continue; }
    listed=$(comm -12 <(sort -u <<<"$types") <(desktop_types | sort -u))
    [ -n "$listed" ] || fail ".$ext is $(echo $types), which the entry does not list"
  done
  ;;

metainfo)
  appstreamcli validate --no-net "$metainfo" || fail "appstreamcli validate"
  # Its launchable is the package's desktop entry, its release the package's version, and it
  # provides exactly the entry's MIME types.
  grep -q "<launchable type=\"desktop-id\">korvel.desktop</launchable>" "$metainfo" || fail "launchable"
  grep -q "<release version=\"$(dpkg-deb -f "$deb" Version)\"" "$metainfo" || fail "release version"
  diff <(desktop_types | sort) <(sed -n 's:.*<mediatype>\(.*\)</mediatype>.*:\1:p' "$metainfo" | sort) \
    || fail "the metainfo's media types differ from the desktop entry's"
  ;;
*)
  echo "unknown check $check" >&2
  exit 2
  ;;
esac
exit $failed
