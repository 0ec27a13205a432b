#!/usr/bin/env bash
# Whole-process timing of the main job on the sample database: documents of 20,
# 500 and 5,000 items, printed through a private CUPS scheduler and saved as a
# PDF, with hyperfine (medians) and the peak memory of one run.
set -euo pipefail
build=${1:-build}
top="$(cd "$(dirname "$0")/.." && pwd)"
exe="$top/$build/src/app/ImprimeOrcamento"
sampledb="$top/$build/tools/sampledb/quelt-sampledb"
[ -x "$exe" ] && [ -x "$sampledb" ] || { echo "bench: build first ($exe, $sampledb)" >&2; exit 1; }
command -v hyperfine >/dev/null || { echo "bench: hyperfine missing (scripts/setup installs it)" >&2; exit 1; }

work=$(mktemp -d /tmp/quelt-bench.XXXXXX)
envfile="$work/cups.env"
cleanup() {
  if [ -f "$envfile" ]; then
    # shellcheck disable=SC1090
    . "$envfile"
    "$top/scripts/cupsd-stop" "$QUELT_CUPSD_DIR" >/dev/null 2>&1 || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

export QUELT_ROOT="$work/root/" QUELT_UI=console USERPROFILE="$work/home" QUELT_PERFIL="$work/PERFIL.INI"
mkdir -p "$work/root/Temp" "$work/root/Windows" "$work/home" "$work/Dlls"
export QUELT_WINDIR="$work/root/Windows/"
cp "$top/$build/Windows/Trelmax.dll" "$work/root/Windows/"
cp "$top/$build/Dlls/QueltPdf.dll" "$work/Dlls/"
printf '[Imprime Bobina]\r\nImpressora1=Recibos\r\nImpressora2=Recibos\r\n' > "$work/root/Temp/QUELT.INI"
printf '[Empresa]\r\nNome=Casa das Tintas Horizonte Ltda\r\nUF=SP\r\nNumeroSerie=100-00001\r\n' > "$work/PERFIL.INI"

"$top/scripts/cupsd-start" -o "$envfile" -p Recibos >/dev/null
# shellcheck disable=SC1090
. "$envfile"
export CUPS_SERVER

cd "$work"
for n in 20 500 5000; do
  mkdir -p "$work/$n"
  "$sampledb" --out "$work/$n/QUELT.MDB" --items "$n" >/dev/null
  printer="$work/$n/QUELT.MDB;6;1;"
  pdf="$work/$n/QUELT.MDB;6;1;0;PDF:$work/$n/saida.pdf;"
  echo "== $n items"
  hyperfine --warmup 2 --runs 15 -N --style basic --export-json "$work/$n.json" \
    -n "printer-$n" "$exe '$printer'" \
    -n "pdf-$n" "$exe '$pdf'" 2>&1 | grep -E 'Time|Range|printer-|pdf-' || true
  # The mean suffers from a busy machine; the median is the figure to compare.
  if command -v jq >/dev/null; then
    jq -r '.results[] | "\(.command) median: \(.median * 1000 | floor) ms"' "$work/$n.json"
  fi
  for kind in printer pdf; do
    arg=$([ $kind = printer ] && echo "$printer" || echo "$pdf")
    /usr/bin/time -f "$kind-$n peak memory: %M KiB, exit %x" "$exe" "$arg" 2>&1 >/dev/null | grep 'peak memory' || true
  done
done
