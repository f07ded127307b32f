#!/usr/bin/env bash
# Installs the Debian packages Tessvale needs to build, test and play.
# Idempotent: checks each package with dpkg first, runs apt-get update only when
# something must be installed, and uses sudo only when not already root.
set -euo pipefail

packages=(
  # toolchain (clang: g++ 12 destroys temporaries in co_await expressions twice)
  clang libclang-rt-14-dev g++ cmake ninja-build ccache pkg-config make
  # engine core
  libspdlog-dev libfmt-dev nlohmann-json3-dev libcli11-dev libpugixml-dev
  # physics
  libbullet-dev
  # sound (OpenAL Soft) and the sound generator run by the build
  libopenal-dev python3
  # window, rendering (Mesa's software GL for headless machines), fonts
  libsdl2-dev libepoxy-dev libgl1-mesa-dri libegl1 libegl-mesa0 libgles2 xvfb xauth fonts-dejavu-core
  # network, pictures, identifiers
  libcurl4-openssl-dev libcpp-httplib-dev libssl-dev libstb-dev uuid-dev ca-certificates
  # the development platform service: accounts store, password hashing, tokens
  libsqlite3-dev libsodium-dev
  # stored sign-in (desktop keyring), the in-app web view program, the browser fallback
  libsecret-1-dev libwebkit2gtk-4.1-dev xdg-utils
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev zlib1g-dev
  # static analysis and formatting (make tidy, make format-check)
  clang-tidy clang-format
)

missing=()
for pkg in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$pkg")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
echo "install-deps: done"
