#!/usr/bin/env bash
# Installs the built project into a temporary DESTDIR and checks the tree a
# desktop sees (desktop entry, AppStream metadata, icons, manual pages, bash
# completion, copyright and changelog, both programs running from there),
# then builds the Debian package from the same build and checks its
# contents, its dependencies and what lintian says of it.
# Usage: install_test.sh BUILD_DIR VERSION
set -euo pipefail
build=$1
version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

root="$work/root"
DESTDIR="$root" cmake --install "$build" --prefix /usr >/dev/null

expected=(
  usr/bin/tessik
  usr/bin/tessik-mirror
  usr/share/applications/tessik.desktop
  usr/share/metainfo/io.github.vorne.tessik.metainfo.xml
  usr/share/icons/hicolor/scalable/apps/tessik.svg
  usr/share/man/man1/tessik.1.gz
  usr/share/man/man1/tessik-mirror.1.gz
  usr/share/bash-completion/completions/tessik-mirror
  usr/share/doc/tessik/copyright
  usr/share/doc/tessik/changelog.gz
)
sizes=(16 22 24 32 48 64 128 256)
for size in "${sizes[@]}"; do expected+=("usr/share/icons/hicolor/${size}x${size}/apps/tessik.png"); done

# Exactly these files, nothing more.
installed=$(cd "$root" && find . -type f -o -type l | sed 's|^\./||' | sort)
wanted=$(printf '%s\n' "${expected[@]}" | sort)
[[ "$installed" == "$wanted" ]] || fail "installed files differ:"$'\n'"$(diff <(echo "$wanted") <(echo "$installed"))"

desktop-file-validate "$root/usr/share/applications/tessik.desktop" || fail "desktop entry is not valid"
grep -qx 'Exec=tessik' "$root/usr/share/applications/tessik.desktop" || fail "desktop entry does not start tessik"
grep -qx 'Icon=tessik' "$root/usr/share/applications/tessik.desktop" || fail "desktop entry does not name the icon"
appstreamcli validate --no-net --pedantic "$root/usr/share/metainfo/io.github.vorne.tessik.metainfo.xml" >"$work/as.log" 2>&1 ||
  fail "AppStream metadata is not valid: $(cat "$work/as.log")"
grep -q "<release version=\"$version\"" "$root/usr/share/metainfo/io.github.vorne.tessik.metainfo.xml" ||
  fail "AppStream metadata lacks release $version"

for size in "${sizes[@]}"; do
  got=$(identify -format '%wx%h' "$root/usr/share/icons/hicolor/${size}x${size}/apps/tessik.png" 2>/dev/null || echo unreadable)
  [[ "$got" == "${size}x${size}" ]] || fail "icon ${size}x${size} is $got"
done
grep -q '<svg' "$root/usr/share/icons/hicolor/scalable/apps/tessik.svg" || fail "scalable icon is not SVG"

for page in tessik tessik-mirror; do
  file="$root/usr/share/man/man1/$page.1.gz"
  warnings=$(MANWIDTH=80 man --warnings -l "$file" 2>&1 >/dev/null) || fail "man $page does not render"
  [[ -z "$warnings" ]] || fail "man $page: $warnings"
  MANWIDTH=80 man -l "$file" 2>/dev/null | grep -q "Tessik $version" || fail "man $page lacks version $version"
done

for program in tessik tessik-mirror; do
  # No display: --version must not need one.
  out=$(env -u DISPLAY -u WAYLAND_DISPLAY "$root/usr/bin/$program" --version 2>&1) || fail "$program --version failed: $out"
  [[ "$out" == "$program $version" ]] || fail "$program --version says: $out"
done

# The licence in full beside the programs' sources, and in short, pointing
# at Debian's copy, in the package.
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
cmp -s "$source_dir/LICENSE" /usr/share/common-licenses/GPL-3 || fail "LICENSE is not the GPL version 3 text"
grep -q '^License: GPL-3+$' "$root/usr/share/doc/tessik/copyright" || fail "copyright file names no GPL-3+ licence"
grep -q '/usr/share/common-licenses/GPL-3' "$root/usr/share/doc/tessik/copyright" ||
  fail "copyright file does not point at the licence text"
zcat "$root/usr/share/doc/tessik/changelog.gz" | head -1 | grep -q "^tessik ($version) " ||
  fail "changelog does not begin with version $version"

# The completion offers the options, --on-error's modes and folders.
mkdir -p "$work/cwd/folder-a"
completions=$(cd "$work/cwd" && PATH="$root/usr/bin:$PATH" bash -c '
  source "$1"
  complete_words() {
    COMP_WORDS=("$@"); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); COMPREPLY=()
    _tessik_mirror 2>/dev/null
    echo "${COMPREPLY[*]}"
  }
  complete -p tessik-mirror
  complete_words tessik-mirror --dele
  complete_words tessik-mirror --on-error = s
  complete_words tessik-mirror fold
' _ "$root/usr/share/bash-completion/completions/tessik-mirror" 2>&1)
expected_completions="complete -F _tessik_mirror tessik-mirror
--delete --delete-excluded
skip stop
folder-a"
[[ "$completions" == "$expected_completions" ]] ||
  fail "bash completion:"$'\n'"$(diff <(echo "$expected_completions") <(echo "$completions"))"

# The package, built from the same build into its own folder.
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/pkg" >"$work/cpack.log" 2>&1 ||
  { fail "cpack failed: $(cat "$work/cpack.log")"; exit 1; }
deb="$work/pkg/tessik_${version}_amd64.deb"
[[ -f "$deb" ]] || { fail "no package $deb: $(ls "$work/pkg")"; exit 1; }
[[ "$(dpkg-deb -f "$deb" Package)" == tessik ]] || fail "package name"
[[ "$(dpkg-deb -f "$deb" Version)" == "$version" ]] || fail "package version $(dpkg-deb -f "$deb" Version)"
[[ "$(dpkg-deb -f "$deb" Architecture)" == amd64 ]] || fail "package architecture"
packaged=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sed 's|^\./||' | sort)
[[ "$packaged" == "$wanted" ]] || fail "package files differ:"$'\n'"$(diff <(echo "$wanted") <(echo "$packaged"))"
# Dependencies come from the linked libraries.
depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libstdc++6 libacl1 libqt6core6 libqt6gui6 libqt6widgets6; do
  [[ ", $depends," == *", $library "* || ", $depends," == *", $library,"* ]] || fail "Depends lacks $library: $depends"
done
# The packaged programs are stripped and still run.
mkdir "$work/unpacked"
dpkg-deb -x "$deb" "$work/unpacked"
out=$("$work/unpacked/usr/bin/tessik-mirror" --version 2>&1) || fail "packaged tessik-mirror --version failed: $out"

# lintian finds neither an error nor a warning in the package (what it
# still says is information: the build's hardening flags, for one).
if command -v lintian >/dev/null; then
  lintian --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1 || true
  if grep -q '^[EW]: ' "$work/lintian.log"; then
    fail "lintian:"$'\n'"$(grep '^[EW]: ' "$work/lintian.log")"
  fi
else
  fail "lintian is missing (scripts/setup installs it)"
fi

if [[ $failures -ne 0 ]]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "installed tree and package are as expected"
