#!/usr/bin/env bash
# Builds everything and runs every test: the sanitizer build (AddressSanitizer and
# UndefinedBehaviorSanitizer), the release build (where the tools heap serves operator new),
# and the libFuzzer targets for a bounded time each.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=$(nproc)
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:strict_string_checks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

configure() { # dir, extra cmake arguments...
    local dir=$1; shift
    cmake -S . -B "$dir" -G Ninja -Wno-dev "$@" >/dev/null
}
configure build/asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLU_SANITIZE=ON
configure build/release -DCMAKE_BUILD_TYPE=Release
configure build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLU_FUZZ=ON \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++

for dir in build/asan build/release build/fuzz; do
    echo "== building $dir"
    cmake --build "$dir" -j "$jobs"
done

# Each test makes its own stand-in root; this only keeps stray state out of the user's home.
for dir in build/asan build/release; do
    echo "== testing $dir"
    OS2_ROOT="$PWD/$dir/os2root" ctest --test-dir "$dir" -j "$jobs" --output-on-failure --no-tests=error
done
echo "== fuzzing (build/fuzz)"
OS2_ROOT="$PWD/build/fuzz/os2root" ctest --test-dir build/fuzz -j "$jobs" --output-on-failure --no-tests=ignore
