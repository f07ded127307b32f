#!/usr/bin/env bash
# Installs a built tree into a scratch prefix and runs the installed game headless for a few
# frames from a folder with no assets, so it must find its own under the prefix.
# Usage: install-smoke.sh BUILD_DIR
set -euo pipefail
build=${1:?usage: install-smoke.sh BUILD_DIR}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
prefix=$scratch/prefix

cmake --install "$build" --prefix "$prefix" > "$scratch/install.log"

for file in bin/tessvale share/tessvale/assets/Scenes/BuildList.json share/applications/tessvale.desktop \
            share/icons/hicolor/256x256/apps/tessvale.png; do
  [[ -e $prefix/$file ]] || { echo "not installed: $file"; exit 1; }
done
grep -qx 'Exec=tessvale' "$prefix/share/applications/tessvale.desktop" || { echo "desktop entry runs something else"; exit 1; }
head -c 8 "$prefix/share/icons/hicolor/256x256/apps/tessvale.png" | od -An -tx1 | grep -q '89 50 4e 47' \
  || { echo "the icon is not a PNG"; exit 1; }

mkdir -p "$scratch/run"
cd "$scratch/run"
env -u TESSVALE_ASSETS "$prefix/bin/tessvale" --headless --frames 20 --frame-dt 0.02 \
  --data-dir "$scratch/data" --config-dir "$scratch/config" --report "$scratch/report.json" > "$scratch/run.log" 2>&1 \
  || { cat "$scratch/run.log"; echo "the installed game failed"; exit 1; }
grep -q '"scene": "MainMenu"' "$scratch/report.json" \
  || { cat "$scratch/run.log" "$scratch/report.json"; echo "the installed game did not reach the main menu"; exit 1; }
echo "installed and ran from $prefix"
