#!/usr/bin/env bash
# Checks what a sysop gets from the build directory $1: the man pages lint clean, `cmake
# --install` puts exactly the files the README lists, and the Debian package holds the
# same files under /usr, names the ncurses runtime, passes lintian without an error or a
# warning, installs, and its programs run; the shipped systemd units verify against it.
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

# The changelog's newest release is the version being built.
news=$(sed -n 's/^## \([^ ]*\) (.*/\1/p' NEWS.md | head -n1)
[ "$news" = "$version" ] || fail "NEWS.md's newest release is $news, the build is $version"
# The installed README's pictures and links are installed with it.
readme_links=$(grep -o '](\([^):#]*\))' "$work/prefix/share/doc/zgame/README.md" | sed 's/^](//; s/)$//' | sort -u)
for link in $readme_links; do
  [ -e "$work/prefix/share/doc/zgame/$link" ] || fail "the installed README points at $link, which is not installed"
done

(cd "$build" && rm -f zgame_*.deb && cpack -G DEB >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log" >&2; fail "cpack failed"; }
deb=$(echo "$build"/zgame_"$version"_*.deb)
[ -f "$deb" ] || fail "cpack made no zgame_${version}_*.deb"
info=$(dpkg-deb --info "$deb")
grep -qx ' Package: zgame' <<<"$info" || fail "package name: $info"
grep -qx " Version: $version" <<<"$info" || fail "package version is not $version: $info"
grep -q '^ Depends: .*libncursesw6' <<<"$info" || fail "no ncurses runtime dependency: $info"
maintainer=$(sed -n 's/^ZGAME_PACKAGE_MAINTAINER:STRING=//p' "$build/CMakeCache.txt")
grep -qxF " Maintainer: $maintainer" <<<"$info" || fail "the maintainer is not ZGAME_PACKAGE_MAINTAINER's $maintainer: $info"
# Every tag lintian shows is printed; an error or a warning fails.
lintian --info --pedantic --fail-on error,warning "$deb" >"$work/lintian.log" 2>&1 ||
  { cat "$work/lintian.log" >&2; fail "lintian found errors or warnings"; }
grep -v '^N:' "$work/lintian.log" | grep -v 'running with root privileges' || true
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
output=$(cd "$work/door" && "$root/usr/games/zgame" --version </dev/null) || fail "zgame --version failed"
[ "$(wc -l <<<"$output")" -eq 1 ] && grep -q "$version" <<<"$output" || fail "zgame --version printed: $output"
[ -z "$(ls -A "$work/door")" ] || fail "zgame --version wrote files: $(ls -A "$work/door")"
(cd "$work/door" && "$root/usr/sbin/zgame-bank" --help >/dev/null) || fail "zgame-bank --help failed"
for page in "$root"/usr/share/man/man*/*.gz; do
  warnings=$(zcat "$page" | groff -ww -z -mandoc 2>&1) || fail "$page: groff failed"
  [ -z "$warnings" ] || fail "installed $page: groff warnings: $warnings"
done

# The shipped units as a sysop installs them, against the package's files: the door
# directory and the BBS's user are the ones the examples name.
# The root borrows the machine's own units (timers.target, ...) and finds the man page the
# service's Documentation= names among the package's.
units=$root/etc/systemd/system
mkdir -p "$units" "$root/usr/lib/systemd"
cp -a /usr/lib/systemd/system "$root/usr/lib/systemd/"
cp "$root"/usr/share/doc/zgame/examples/zgame-draw.{service,timer} "$units/"
MANPATH=$root/usr/share/man systemd-analyze verify --root="$root" "$units/zgame-draw.service" "$units/zgame-draw.timer" \
  >"$work/verify.log" 2>&1 ||
  { cat "$work/verify.log" >&2; fail "systemd-analyze verify failed"; }
[ ! -s "$work/verify.log" ] || { cat "$work/verify.log" >&2; fail "systemd-analyze verify warned"; }
echo "check-package: $(basename "$deb") and cmake --install hold the README's $(wc -l <"$work/listed") files"
