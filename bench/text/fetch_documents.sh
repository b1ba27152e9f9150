#!/usr/bin/env bash
# Fetches the real documents of the PDF engine benchmark from Debian's
# documentation packages, and the tools it compares with (pdftotext, mutool).
#   bench/text/fetch_documents.sh [DIR]     (default: build/bench-documents)
# Prints the four PDF paths, one per line.
set -euo pipefail
dir=${1:-build/bench-documents}
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
need=()
command -v pdftotext >/dev/null || need+=(poppler-utils)
command -v mutool >/dev/null || need+=(mupdf-tools)
if [ ${#need[@]} -gt 0 ]; then
  $sudo apt-get update -q >&2
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${need[@]}" >&2
fi

files=(
  usr/share/doc/gnuplot/gnuplot.pdf
  usr/share/R/doc/manual/R-intro.pdf
  usr/share/R/doc/manual/fullrefman.pdf
  usr/share/doc/texlive-doc/latex/lshort-chinese/lshort-zh-cn.pdf
)
missing=0
for f in "${files[@]}"; do [ -f "$dir/x/$f" ] || missing=1; done
if [ $missing -eq 1 ]; then
  (cd "$dir" && apt-get download gnuplot-doc r-doc-pdf texlive-lang-chinese >&2)
  for deb in "$dir"/*.deb; do dpkg -x "$deb" "$dir/x"; done
fi
for f in "${files[@]}"; do echo "$dir/x/$f"; done
