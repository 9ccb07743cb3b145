# Shared by ./run and ./test: installs what is missing and configures the build.
# Sourced, not run.

UM2400_PACKAGES=(cmake ninja-build g++ pkg-config qt6-base-dev libblkid-dev
  libsystemd-dev libgtest-dev libgmock-dev mtools dosfstools fdisk sox ccache
  qt6-wayland  # the Wayland platform plug-in: native windows on Wayland desktops
  # The package and what it installs, checked by the tests.
  dpkg-dev desktop-file-utils appstream man-db file python3)

um2400_missing_packages() {
  local missing=()
  for p in "${UM2400_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  echo "${missing[@]}"
}

um2400_install_missing() {
  local missing
  missing=$(um2400_missing_packages)
  [ -z "$missing" ] && return 0
  if [ "$(id -u)" -eq 0 ]; then
    echo "Installing: $missing"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq && apt-get install -y -qq $missing >/dev/null || {
      echo "apt-get install failed" >&2
      return 1
    }
  else
    echo "These packages are missing. Install them with:" >&2
    echo "  sudo apt-get install $missing" >&2
    return 1
  fi
}

# um2400_build DIR [cmake options...]
um2400_build() {
  # Paths inside the checkout are hashed relative to it, so that ccache serves
  # another clone of the project (as CI makes) from the same cache.
  export CCACHE_BASEDIR="$UM2400_ROOT"
  export CCACHE_NOHASHDIR=1
  local dir=$1
  shift
  if [ ! -f "$dir/build.ninja" ]; then
    cmake -S "$UM2400_ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" || return 1
  fi
  cmake --build "$dir" --parallel "$(nproc)"
}
