#!/usr/bin/env bash
# Builds the release configuration and runs every Google Benchmark program, or those named.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -Wno-dev -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release -j "$(nproc)"
export OS2_ROOT=${OS2_ROOT:-$PWD/build/release/os2root}
for b in build/release/bench/*; do
    name=$(basename "$b")
    if [ $# -gt 0 ] && [[ " $* " != *" $name "* ]]; then continue; fi
    echo "== $name"
    "$b" --benchmark_counters_tabular=true
done
