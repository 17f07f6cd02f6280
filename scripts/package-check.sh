#!/usr/bin/env bash
# Builds the Debian package from ./build (configured by scripts/build.sh),
# installs it and checks the installed programs from their installed
# places: vantrelctl makes a data folder and renders a report through its
# helper, and Vantrel starts on that folder (offscreen) until its main
# window shows, once named by VANTREL_DATA and once as the user's
# remembered choice. The package is removed again at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"

echo "== the package"
[ -f build/CMakeCache.txt ] || cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$(nproc)" --target package_contents
rm -f build/vantrel_*.deb
(cd build && cpack -G DEB >cpack.log 2>&1) || { cat build/cpack.log; exit 1; }
deb=$(ls build/vantrel_*.deb)
dpkg-deb --info "$deb" | grep -E '^ (Package|Version|Depends):'
contents=$(dpkg-deb --contents "$deb" | awk '{print $6}')
for f in ./usr/bin/Vantrel ./usr/bin/Vantrel_Admin ./usr/bin/vantrelctl ./usr/lib/vantrel/vantrelctl-report \
  ./usr/share/vantrel/reports/B_CLIST.rpt ./usr/share/applications/vantrel.desktop \
  ./usr/share/icons/hicolor/scalable/apps/vantrel.svg ./usr/share/man/man1/vantrelctl.1.gz; do
  grep -qx "$f" <<<"$contents" || { echo "the package lacks $f"; exit 1; }
done

work=$(mktemp -d)
cleanup() {
  $sudo dpkg -r vantrel >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

echo "== install"
# dpkg leaves missing dependencies to apt, which installs them and then the package.
if ! $sudo dpkg -i "$deb"; then
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get -f install -y -qq
fi
dpkg-query -W -f='${Status}\n' vantrel | grep -q 'install ok installed'
desktop-file-validate /usr/share/applications/vantrel.desktop

echo "== vantrelctl from /usr/bin"
data="$work/data"
/usr/bin/vantrelctl init "$data"
/usr/bin/vantrelctl report "$data" CLIST --pdf "$work/customers.pdf"
[ -s "$work/customers.pdf" ]
/usr/bin/vantrelctl verify "$data"

echo "== Vantrel from /usr/bin, offscreen"
export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/config"
mkdir -m 700 "$XDG_RUNTIME_DIR"
start() {
  if ! timeout 120 /usr/bin/Vantrel --quit-after-start; then
    echo "Vantrel did not start to its main window ($1)"
    exit 1
  fi
  echo "Vantrel showed its main window ($1)"
}
VANTREL_DATA="$data" start "VANTREL_DATA"
# The remembered choice of the first start; the program's own folder, which
# root could write into, must not become the data folder.
mkdir -p "$XDG_CONFIG_HOME/Vantrel"
printf '[General]\nDataFolder=%s\n' "$data" >"$XDG_CONFIG_HOME/Vantrel/Vantrel.ini"
(unset VANTREL_DATA; start "remembered data folder")
if ! VANTREL_DATA="$data" timeout 120 /usr/bin/Vantrel_Admin --quit-after-start; then
  echo "Vantrel_Admin did not start to its window"
  exit 1
fi
echo "Vantrel_Admin showed its window"
if ls /usr/bin | grep -qi '\.dbf$'; then
  echo "Vantrel wrote tables into /usr/bin"
  exit 1
fi

echo "== remove"
$sudo dpkg -r vantrel >/dev/null
if dpkg-query -W -f='${Status}\n' vantrel 2>/dev/null | grep -q 'install ok installed'; then
  echo "the package is still installed"
  exit 1
fi
echo "package: installs, runs and removes cleanly"
