#!/usr/bin/env bash
# Builds and runs nodeapp, its tests or its benchmark on a Debian machine, installing what the
# build needs first:  ./dev.sh run | ./dev.sh test | ./dev.sh bench
# BUILD (folder) and CMAKE_FLAGS may be set in the environment.
set -euo pipefail
cd "$(dirname "$0")"

what=${1:-run}
BUILD=${BUILD:-build}
CMAKE_FLAGS=${CMAKE_FLAGS:-}

install_missing() {
  local need=() pkg
  for pkg in cmake g++ make libgtest-dev tmux procps strace python3; do
    dpkg -s "$pkg" >/dev/null 2>&1 || need+=("$pkg")
  done
  [ ${#need[@]} -eq 0 ] && return 0
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    # A fresh Debian has no sudo: say how to go on instead of failing on a missing command.
    if ! command -v sudo >/dev/null; then
      echo "dev.sh: missing packages: ${need[*]}" >&2
      echo "dev.sh: there is no sudo to install them with; either run as root:" >&2
      echo "  su -c 'apt-get update && apt-get install -y --no-install-recommends ${need[*]}'" >&2
      echo "or, as root, install sudo (apt-get install sudo; adduser $(id -un) sudo; log in again)," >&2
      echo "then run $0 ${what} again." >&2
      exit 1
    fi
    sudo=(sudo)
  fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update
  "${sudo[@]}" apt-get install -y --no-install-recommends "${need[@]}"
}

build() {
  # shellcheck disable=SC2086
  cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNODEAPP_WERROR=ON $CMAKE_FLAGS >/dev/null
  cmake --build "$BUILD" -j "$(nproc)" "$@"
}

install_missing
case "$what" in
  run)
    build --target nodeapp
    exec "$BUILD/nodeapp"
    ;;
  test)
    build
    cd "$BUILD" && ctest --output-on-failure --no-tests=error -j "$(nproc)"
    ;;
  bench)
    build --target nodeapp nodeapp_bench
    "$BUILD/nodeapp_bench" "$BUILD/nodeapp"
    ;;
  *)
    echo "usage: $0 run|test|bench" >&2
    exit 2
    ;;
esac
