#!/usr/bin/env bash
# Checks what a sysop gets from the build directory $1: the man pages lint clean, `cmake
# --install` puts exactly the files the README lists, and the Debian package holds the
# same files under /usr, names the ncurses runtime, installs, and its programs run.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(cd "$1" && pwd)
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "check-package: $*" >&2; exit 1; }

for page in man/*.[0-9]; do
  mandoc -Tlint -W warning "$page" || fail "$page: mandoc warnings"
  warnings=$(groff -ww -z -mandoc "$page" 2>&1) || fail "$page: groff failed"
  [ -z "$warnings" ] || fail "$page: groff warnings: $warnings"
done

# The README's list: the plain fenced block (no language) of its install section.
awk '/^## / {section = /^## Installing from the package/}
     section && /^```/ {if (fenced && listing) exit; listing = !fenced && $0 == "```"; fenced = !fenced; next}
     listing {print}' README.md | sort > "$work/listed"
[ -s "$work/listed" ] || fail "no installed-files list in README.md"

cmake --install "$build" --prefix "$work/prefix" >/dev/null
(cd "$work/prefix" && find . -type f | sed 's|^\./||' | sort) > "$work/installed"
diff -u "$work/listed" "$work/installed" || fail "cmake --install differs from the README's list"

(cd "$build" && rm -f zgame_*.deb && cpack -G DEB >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log" >&2; fail "cpack failed"; }
deb=$(echo "$build"/zgame_"$version"_*.deb)
[ -f "$deb" ] || fail "cpack made no zgame_${version}_*.deb"
info=$(dpkg-deb --info "$deb")
grep -qx ' Package: zgame' <<<"$info" || fail "package name: $info"
grep -qx " Version: $version" <<<"$info" || fail "package version is not $version: $info"
grep -q '^ Depends: .*libncursesw6' <<<"$info" || fail "no ncurses runtime dependency: $info"
dpkg-deb --fsys-tarfile "$deb" | tar -t | grep -v '/$' | sed 's|^\./usr/||' | sort > "$work/packaged"
diff -u "$work/listed" "$work/packaged" || fail "the package's files differ from the README's list"
apt-get install --simulate "$deb" >/dev/null || fail "the package's dependencies cannot be met"

# Installed by dpkg into a root of its own, so the machine's own /usr stays as it is.
root=$work/root
mkdir -p "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/info"
touch "$root/var/lib/dpkg/status"
dpkg --force-not-root --force-depends --instdir="$root" --admindir="$root/var/lib/dpkg" \
  --log=/dev/null -i "$deb" >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log" >&2; fail "dpkg -i failed"; }
mkdir "$work/door"
# LEAD: switch to version_check=option once zgame has --version (command-line branch).
version_check=banner
if [ "$version_check" = option ]; then
  output=$(cd "$work/door" && "$root/usr/bin/zgame" --version </dev/null) || fail "zgame --version failed"
  [ "$(wc -l <<<"$output")" -eq 1 ] && grep -q "$version" <<<"$output" ||
    fail "zgame --version printed: $output"
  [ -z "$(ls -A "$work/door")" ] || fail "zgame --version wrote files: $(ls -A "$work/door")"
else
  # A demo node made by the packaged programs, and a call on COM1 whose line ends at once:
  # the door shows its banner and ends as a lost carrier (5).
  bash scripts/make-demo-node.sh "$work/door" "$root/usr/bin" >/dev/null || fail "the packaged programs made no node"
  sed -i 's/^COM0\r$/COM1\r/' "$work/door/DORINFO1.DEF"
  code=0
  output=$(cd "$work/door" && "$root/usr/bin/zgame" </dev/null) || code=$?
  [ "$code" -eq 5 ] && grep -q "DAZIZevude v1.0 - DADADadur Lottery Games" <<<"$output" ||
    fail "the packaged zgame ended with $code after: $output"
fi
(cd "$work/door" && "$root/usr/bin/zgame-bank" --help >/dev/null) || fail "zgame-bank --help failed"
echo "check-package: $(basename "$deb") and cmake --install hold the README's $(wc -l <"$work/listed") files"
