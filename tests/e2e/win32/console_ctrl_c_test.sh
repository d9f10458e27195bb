#!/usr/bin/env bash
# Ctrl-C at tessik-mirror.exe's console in the middle of a large file, under
# Wine: the program runs in a terminal (tmux), where Wine gives it a real
# console, so the key press reaches its SetConsoleCtrlHandler as it would on
# Windows. It must say that it stops, exit 3 and leave neither the file cut
# short nor its temporary; the names outside the ANSI code page reach the
# console whole.
#   $1: the Wine runner (cmake/wine-run), $2: tessik-mirror.exe
set -euo pipefail
runner=$1
program=$2
command -v tmux >/dev/null || { echo "skipped: tmux is not installed (scripts/setup installs it)"; exit 77; }

work=$(mktemp -d "${TMPDIR:-/tmp}/tessik-ctrl-c-XXXXXX")
session="tessik-ctrl-c-$$"
# A server of its own, started from this environment (WINEPREFIX and all).
tmux() { command tmux -L "$session" "$@"; }
cleanup() {
  tmux kill-server 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

src="$work/ソース"
mkdir -p "$src"
for i in 1 2 3 4; do head -c $((256 << 20)) /dev/zero > "$src/大きい$i.bin"; done
# Wine's drive Z: is the Unix root.
dos() { printf 'Z:%s' "${1//\//\\}"; }

tmux new-session -d -s "$session" -x 120 -y 30 \
  "$(printf '%q' "$runner") $(printf '%q' "$program") --jobs=1 $(printf '%q' "$(dos "$src")") $(printf '%q' "$(dos "$work/dst")"); echo \"EXIT=\$?\"; sleep 600"

# Once a copy is under way (a file's temporary stands in the destination;
# the folder the run probes the destination with is no copy), Ctrl-C.
copying() { [[ -n "$(find "$work/dst" -maxdepth 1 -type f -name '.tessik~*' 2>/dev/null)" ]]; }
for _ in $(seq 1 600); do
  if copying; then break; fi
  sleep 0.05
done
copying || { echo "FAIL: no copy began"; tmux capture-pane -p -t "$session"; exit 1; }
tmux send-keys -t "$session" C-c

screen=""
for _ in $(seq 1 600); do
  screen=$(tmux capture-pane -p -J -t "$session")
  [[ "$screen" == *EXIT=* ]] && break
  sleep 0.1
done
status=0
check() {  # what, condition
  if eval "$2"; then echo "ok: $1"; else echo "FAIL: $1"; status=1; fi
}
check "the program ended" '[[ "$screen" == *EXIT=* ]]'
check "exit status 3" '[[ "$screen" == *EXIT=3* ]]'
check "it said it stops" '[[ "$screen" == *"stopping; a file cut short is removed"* ]]'
check "the interrupt is named" '[[ "$screen" == *"stopped by signal 2 (interrupt)"* ]]'
check "a Japanese name reached the console whole" '[[ "$screen" == *大きい* ]]'
left=$(find "$work/dst" -mindepth 1 -printf '%f %s\n' 2>/dev/null | grep -v " $((256 << 20))\$" || true)
check "nothing cut short or temporary is left" '[[ -z "$left" ]]'
[[ $status -eq 0 ]] || { echo "--- screen:"; echo "$screen"; echo "--- left: $left"; }
exit $status
