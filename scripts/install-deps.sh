#!/usr/bin/env bash
# The Debian 12 packages the build, the tests, the fuzz targets (clang with its libFuzzer
# runtime) and the demo need; installs only what is missing.
set -euo pipefail
packages=(g++ cmake make libgtest-dev libgmock-dev libncurses-dev libbenchmark-dev tmux clang libclang-rt-dev)
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if ((${#missing[@]})); then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
fi
