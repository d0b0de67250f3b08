#!/usr/bin/env bash
# Builds and runs nodeapp, its tests or its benchmark on a Debian machine, installing what it
# needs first:  ./dev.sh run | ./dev.sh test | ./dev.sh bench
# BUILD (folder) and CMAKE_FLAGS may be set in the environment.
set -euo pipefail
cd "$(dirname "$0")"

what=${1:-run}
BUILD=${BUILD:-build}
# Absolute, so that it names the same folder from inside it (the tests run there).
case "$BUILD" in /*) ;; *) BUILD=$PWD/$BUILD ;; esac
CMAKE_FLAGS=${CMAKE_FLAGS:-}

# What building and running takes; the tests need GoogleTest and, for the end-to-end journeys,
# tmux, procps (pgrep, ps), strace and python3 as well.
packages=(cmake g++ make)
[ "$what" = test ] && packages+=(libgtest-dev tmux procps strace python3)

install_missing() {
  local need=() pkg
  for pkg in "${packages[@]}"; do
    dpkg -s "$pkg" >/dev/null 2>&1 || need+=("$pkg")
  done
  [ ${#need[@]} -eq 0 ] && return 0
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    # A fresh Debian has no sudo: say how to go on instead of failing on a missing command.
    if ! command -v sudo >/dev/null; then
      echo "dev.sh: missing packages: ${need[*]}" >&2
      echo "dev.sh: there is no sudo to install them with; install them as root:" >&2
      echo "  su -c 'apt-get update && apt-get install -y --no-install-recommends ${need[*]}'" >&2
      echo "then run $0 ${what} again (as $(id -un))." >&2
      exit 1
    fi
    sudo=(sudo)
  fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update
  "${sudo[@]}" apt-get install -y --no-install-recommends "${need[@]}"
}

# Root building in a clone that another user owns (su -c ./dev.sh) gives the build folder to
# that user afterwards, however the build ends, so that the owner can rebuild and remove it.
give_build_to_owner() {
  [ "$(id -u)" -eq 0 ] && [ "$(stat -c %u .)" -ne 0 ] || return 0
  local owner
  owner=$(stat -c %u:%g .)
  trap 'chown -R "'"$owner"'" "$BUILD" 2>/dev/null || true' EXIT
}

# A build folder made by another user (root, say) cannot be written to: say so, not CMake.
check_build_folder() {
  [ -e "$BUILD" ] || return 0
  if [ ! -w "$BUILD" ] || { [ -e "$BUILD/CMakeCache.txt" ] && [ ! -w "$BUILD/CMakeCache.txt" ]; }; then
    echo "dev.sh: $BUILD belongs to $(stat -c %U "$BUILD"), not to $(id -un): remove it as that user" >&2
    echo "  (su -c 'rm -rf $BUILD'), or set BUILD to another folder." >&2
    exit 1
  fi
}

build() {
  # shellcheck disable=SC2086
  cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNODEAPP_WERROR=ON $CMAKE_FLAGS >/dev/null
  cmake --build "$BUILD" -j "$(nproc)" "$@"
}

case "$what" in
  run | test | bench) ;;
  *)
    echo "usage: $0 run|test|bench" >&2
    exit 2
    ;;
esac
install_missing
check_build_folder
give_build_to_owner
case "$what" in
  run)
    build --target nodeapp
    # exec runs no EXIT trap.
    [ "$(id -u)" -ne 0 ] || [ "$(stat -c %u .)" -eq 0 ] || chown -R "$(stat -c %u:%g .)" "$BUILD"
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
esac
