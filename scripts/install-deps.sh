#!/usr/bin/env bash
# Installs what Quorvel needs to build, run and test on Debian 12, from Debian's
# packages only. Does nothing when everything is already there.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config python3
  qt6-base-dev qt6-webengine-dev qt6-webengine-dev-tools qt6-pdf-dev libqt6pdfwidgets6
  libqscintilla2-qt6-dev libpcre2-dev libgl-dev libqt6svg6 zlib1g-dev
  fonts-noto-cjk fonts-liberation fonts-dejavu-core qt6-translations-l10n
  xvfb xauth imagemagick poppler-utils xdotool librsvg2-bin
  libbenchmark-dev
  libpoppler-cpp-dev poppler-data
  libtesseract-dev libleptonica-dev tesseract-ocr-eng tesseract-ocr-chi-sim
  qpdf libqpdf-dev clang libclang-rt-14-dev llvm
  openssl
  dpkg-dev
  libmimalloc-dev
  # Qt Sql's headers come with qt6-base-dev; the SQLite driver is its own package.
  libqt6sql6-sqlite
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -q
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
