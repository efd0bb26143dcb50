#!/usr/bin/env bash
# The DOS benchmark: builds ORVIKPOS.COM and LINEBNCH.COM, prints the image
# size, then runs LINEBNCH in headless DOSBox at a fixed speed of emulated
# instructions (CYCLES, 20000 by default, roughly a 386DX at 33 MHz) and
# prints its lines and pixels per second. A benchmark, not a test.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$root/build/dos/bench"
cycles="${CYCLES:-20000}"
cmake -S "$root/platform/dos" -B "$build" -DORVIK_DOS_BENCH=ON >/dev/null
cmake --build "$build" -j "$(nproc)" | grep -E 'ORVIKPOS.COM:' || true
run="$(mktemp -d /tmp/dos-bench-XXXXXX)"
trap 'rm -rf "$run"' EXIT
cp "$build/LINEBNCH.COM" "$run/"
cat >"$run/dosbox.conf" <<CONF
[sdl]
output=surface
[dosbox]
machine=svga_s3
memsize=16
[cpu]
core=normal
cputype=386
cycles=fixed $cycles
[mixer]
nosound=true
[speaker]
pcspeaker=false
[autoexec]
@echo off
mount c "$run"
c:
LINEBNCH
exit
CONF
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 120 dosbox -conf "$run/dosbox.conf" >"$run/dosbox.log" 2>&1
echo "DOSBox 0.74, cycles=fixed $cycles:"
tr -d '\r' <"$run/BENCH.OUT"
