#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only those that are missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config lld
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev libqt6svg6 libfreetype-dev libfontconfig-dev fonts-dejavu-core
  # the toolkit's own dialogs (files, printing) in the program's language
  qt6-translations-l10n
  breeze-icon-theme fonts-wqy-microhei xvfb x11-utils
  libpng-dev libjpeg-dev libtiff-dev libgif-dev libopenjp2-7-dev zlib1g-dev
  python3-olefile python3-shapely python3-scipy python3-numpy python3-fonttools python3-pil python3-ezdxf imagemagick
  libgsf-bin hp2xx xxd
  zbar-tools zxing-cpp-tools zint
  dmtx-utils qrencode libzint-dev libqrencode-dev
  gnuplot-nox
  # reference readings of the Illustrator and EPS fixtures, and of the bitmaps their rasters give
  ghostscript netpbm
  # reference reading of the drill reader's fixtures
  gerbv
  # reads the settings files of the control panel's layer list in its tests
  crudini
  # yardsticks of bench_dxf_read and the offset benchmarks
  libdxflib-dev libpolyclipping-dev
  # every core busy, to check that no test depends on the machine's speed
  stress-ng
  # the real-device end of the USB driver face
  libusb-1.0-0-dev
  # the R-tree of the drawing's index of entity boxes
  libboost-dev
  # drives the main program in scripts/idle-cpu.sh, and counts its writes to the X server there
  # (strace, and ss to tell the X connection)
  xdotool strace iproute2
  # checks the installer's launchers
  desktop-file-utils
  # checks that every source keeps the layout of .clang-format
  clang-format
  # the Hershey stroke font that the default SHX font txt.shx is built from
  hershey-fonts-data
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq || true
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# A decimal-comma locale, under which the raster utility's test checks that its files keep their
# decimal points.
if ! locale -a 2>/dev/null | grep -qix 'de_DE\.utf-\?8'; then
  sudo_cmd=()
  [[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
  status=$(dpkg-query -W -f='${Status}' locales 2>/dev/null || true)
  if [[ "$status" != "install ok installed" ]]; then
    "${sudo_cmd[@]}" apt-get update -qq || true
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends locales
  fi
  "${sudo_cmd[@]}" sed -i 's/^# *\(de_DE\.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  grep -qx 'de_DE\.UTF-8 UTF-8' /etc/locale.gen || echo 'de_DE.UTF-8 UTF-8' | "${sudo_cmd[@]}" tee -a /etc/locale.gen >/dev/null
  "${sudo_cmd[@]}" locale-gen
fi
