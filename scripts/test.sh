#!/usr/bin/env bash
# Checks the layout of the sources and the layers, then builds everything and runs every test:
# the sanitizer build (AddressSanitizer and UndefinedBehaviorSanitizer), the release build
# (where the tools heap serves operator new), and the libFuzzer targets for a bounded time each.
# The suite runs without an X server (the tests labelled x11 skip); then, when Xvfb is there,
# the x11 tests of the release build run once more on a virtual X server of the screen's size.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=$(nproc)
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:strict_string_checks=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/scripts/lsan.supp}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

bash scripts/check-format.sh
bash scripts/check-layers.sh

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

# Tests never touch the user's machine: each run makes its own stand-in root, so with HOME pointed
# at an empty folder and no OS2_ROOT or XDG_DATA_HOME, that folder stays empty.
home=$(mktemp -d)
xvfb_pid=
cleanup() {
    if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
    rm -rf "$home"
}
trap cleanup EXIT
x11_display= # set: the X server the tests see
run_ctest() { # build dir, ctest arguments...
    local dir=$1; shift
    env -u OS2_ROOT -u XDG_DATA_HOME -u DISPLAY HOME="$home" ${x11_display:+DISPLAY="$x11_display"} \
        ctest --test-dir "$dir" --output-on-failure "$@"
    if [ -n "$(ls -A "$home")" ]; then
        echo "tests in $dir wrote into HOME:" >&2
        find "$home" -mindepth 1 -maxdepth 3 >&2
        exit 1
    fi
}
for dir in build/asan build/release; do
    echo "== testing $dir"
    run_ctest "$dir" -j "$jobs" --no-tests=error
done
if command -v Xvfb >/dev/null; then
    echo "== x11 tests under Xvfb (build/release)"
    # Xvfb writes the number of the display it took to fd 3 once it is ready.
    displayfile=$(mktemp)
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$displayfile" 2>/dev/null &
    xvfb_pid=$!
    for _ in $(seq 100); do
        [ -s "$displayfile" ] && break
        sleep 0.1
    done
    display=$(head -n 1 "$displayfile")
    rm -f "$displayfile"
    [ -n "$display" ] || { echo "Xvfb did not start" >&2; exit 1; }
    x11_display=":$display"
    # One at a time: each shows a full-screen window on the one X server, and a window another
    # test puts on top would hide the pixels a test reads back.
    run_ctest build/release -L x11 --no-tests=error -j 1
    x11_display=
    kill "$xvfb_pid"
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=
else
    echo "== no Xvfb: the x11 tests ran skipped"
fi
# Every fuzz target at once, each for its fixed time: one wave, however many targets there are.
echo "== fuzzing (build/fuzz)"
fuzzers=$(ctest --test-dir build/fuzz -N | awk '/Total Tests:/ {print $3}')
run_ctest build/fuzz -j "$((fuzzers > jobs ? fuzzers : jobs))" --no-tests=ignore
