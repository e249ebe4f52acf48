#!/usr/bin/env bash
# Wall-time benchmark of the ZIP kit against Debian's unzip.
#
# Builds the release configuration (the kit's driver os2/zip/driver/unzipkit), makes one
# deflated archive of about 200 MB (350 MB of deterministic data in 84 files: text, and
# incompressible bytes), then extracts it RUNS times (default 5) with each tool, alternating,
# into a fresh directory each time, with warm caches:
#   kit:   build/release/bin/unzipkit -d DIR ARCHIVE        (the options "qqo")
#   unzip: unzip -qo ARCHIVE -d DIR
# and prints the best and the median wall time of each and the ratio kit / unzip (below 1: the
# kit is faster). The data lives in build/bench-unzip (about 0.6 GB while it runs).
#
# Result on the development machine (Debian 12, UnZip 6.00, 15 cores, warm cache):
#   kit: best 1.139 s, median 1.222 s; unzip: best 2.448 s, median 2.473 s;
#   ratio kit / unzip: best 0.465, median 0.494.
#
# Usage: bash os2/zip/tests/bench-unzip.sh [RUNS]
# (small archives, each program's start taken off, and whole wall times over an extracted tree
# and bare starts compared: build/release/bench/BenchUnzipSmall)
set -euo pipefail
cd "$(dirname "$0")/../../.."
runs=${1:-5}
bash scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -Wno-dev -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release -j 8 --target unzipkit >/dev/null

work=$PWD/build/bench-unzip
kit=$PWD/build/release/bin/unzipkit
archive=$work/bench.zip
mkdir -p "$work"
# The driver keeps its stand-in root here, not in the user's.
export OS2_ROOT=$work/os2root
if [ ! -f "$archive" ]; then
    rm -rf "$work/src"
    mkdir -p "$work/src"
    python3 - "$work/src" <<'PY'
import os, random, sys
root = sys.argv[1]
rng = random.Random(11)
words = [bytes(rng.choice(b"abcdefghijklmnopqrstuvwxyz") for _ in range(rng.randint(2, 9))) for _ in range(4000)]
for i in range(42):
    d = os.path.join(root, "dir%02d" % (i % 8))
    os.makedirs(d, exist_ok=True)
    with open(os.path.join(d, "text%02d.txt" % i), "wb") as f:
        out = bytearray()
        while len(out) < 6 * 1024 * 1024:
            out += b" ".join(rng.choice(words) for _ in range(12)) + b"\r\n"
        f.write(out)
    with open(os.path.join(d, "data%02d.bin" % i), "wb") as f:
        f.write(rng.randbytes(2 * 1024 * 1024))
PY
    (cd "$work/src" && zip -q -r -6 "$archive" .)
    rm -rf "$work/src"
fi
echo "archive: $(du -m "$archive" | cut -f1) MB compressed, $(unzip -Zt "$archive" | sed 's/.*, \([0-9]*\) bytes uncompressed.*/\1/') bytes uncompressed"

seconds() { # command...; prints the wall time of the command
    local out=$work/out start end
    rm -rf "$out"
    mkdir -p "$out"
    sync
    start=$(date +%s.%N)
    "$@" "$out" >/dev/null
    end=$(date +%s.%N)
    awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f\n", b - a }'
}
run_kit() { "$kit" -d "$1" "$archive"; }
run_unzip() { unzip -qo "$archive" -d "$1"; }

# Warm the page cache and check that both give the same files.
run_kit_check() { rm -rf "$work/a" "$work/b"; mkdir -p "$work/a" "$work/b"; run_kit "$work/a"; run_unzip "$work/b"; diff -r "$work/a" "$work/b" >/dev/null; rm -rf "$work/a" "$work/b"; }
run_kit_check || { echo "the kit and unzip extracted different files" >&2; exit 1; }

kit_times=()
unzip_times=()
for ((i = 0; i < runs; i++)); do
    kit_times+=("$(seconds run_kit)")
    unzip_times+=("$(seconds run_unzip)")
done
rm -rf "$work/out"

stats() { # times...; prints "best median"
    printf '%s\n' "$@" | sort -g | awk '{t[NR] = $1} END {m = (NR % 2) ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2; printf "%.3f %.3f\n", t[1], m}'
}
read -r kit_best kit_median <<<"$(stats "${kit_times[@]}")"
read -r unzip_best unzip_median <<<"$(stats "${unzip_times[@]}")"
printf 'kit:   best %s s, median %s s\n' "$kit_best" "$kit_median"
printf 'unzip: best %s s, median %s s\n' "$unzip_best" "$unzip_median"
awk -v kb="$kit_best" -v ub="$unzip_best" -v km="$kit_median" -v um="$unzip_median" \
    'BEGIN { printf "ratio kit / unzip: best %.3f, median %.3f\n", kb / ub, km / um }'
