#!/usr/bin/env bash
# Installs the Debian 12 packages that are missing for one use:
#   install-deps.sh demo   build the door and run it (scripts/demo.sh)
#   install-deps.sh test   everything scripts/test.sh needs: the tests, the local sessions in
#                          tmux, the man page lint, the package (lintian, systemd-analyze),
#                          the screenshots, the fuzz targets (clang with its libFuzzer
#                          runtime) and the door on a GlusterFS volume (run as root, with
#                          /dev/fuse)
# One package a line, so lists from several changes merge.
set -euo pipefail
demo_packages=(
  g++
  cmake
  make
  libncurses-dev
)
test_packages=(
  "${demo_packages[@]}"
  libgtest-dev
  libgmock-dev
  tmux
  mandoc
  groff-base
  dpkg-dev
  lintian
  systemd
  ansilove
  faketime
  strace
  clang
  libclang-rt-dev
  glusterfs-server
  glusterfs-client
)
case "${1:-}" in
  demo) packages=("${demo_packages[@]}") ;;
  test) packages=("${test_packages[@]}") ;;
  *) echo "usage: $0 demo|test" >&2; exit 64 ;;
esac
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if ((${#missing[@]})); then
  echo "Installing ${missing[*]} ..."
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
fi
