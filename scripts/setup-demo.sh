#!/usr/bin/env bash
# Builds the installer and its demo package (the release build, as scripts/test.sh makes it),
# makes a fresh stand-in root (C: the boot drive with a config.sys, D: a second fixed drive, S:
# the package) and runs setup on it: headless under the unattended runner by default, under
# Xvfb with the X11 presenter with --x11 (on a real display, without --steps, for a person to
# click through). Then it prints what happened and where the screenshots are.
#   bash scripts/setup-demo.sh [--x11] [--steps FILE] [--out DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
x11=0
steps=
out=
while [ $# -gt 0 ]; do
    case $1 in
    --x11) x11=1 ;;
    --steps) steps=$2; shift ;;
    --out) out=$2; shift ;;
    *) echo "usage: bash scripts/setup-demo.sh [--x11] [--steps FILE] [--out DIR]" >&2; exit 2 ;;
    esac
    shift
done
build=${SETUP_DEMO_BUILD:-build/release}
if [ -z "${SETUP_DEMO_BUILD:-}" ]; then
    bash scripts/install-deps.sh
    cmake -S . -B "$build" -G Ninja -Wno-dev -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$build" -j "$(nproc)" --target setup_demo
fi
out=$(realpath -m "${out:-$build/setup-demo}")
rm -rf "$out"
mkdir -p "$out/shots" "$out/home"

# The stand-in root: the drive map, the boot drive's config.sys and the package on S:.
root=$out/root
mkdir -p "$root/c" "$root/d"
cp -r "$build/demo" "$root/s"
printf '[C]\npath=c\nboot=1\n[D]\npath=d\n[S]\npath=s\n' >"$root/drives.ini"
printf 'LIBPATH=.;C:\\OS2\\DLL;\r\nSET PATH=C:\\OS2;\r\n' >"$root/c/CONFIG.SYS"

# The standard road, with a screenshot of every page and box.
interactive=0
if [ -z "$steps" ]; then
    if [ "$x11" = 1 ] && [ -n "${DISPLAY:-}" ] && [ -z "${SETUP_DEMO_XVFB:-}" ]; then
        interactive=1
    else
        steps=$out/steps.txt
        shot() { echo "screenshot $out/shots/$1.png"; }
        {
            echo "wait Welcome to the installation of"
            shot 01-welcome
            echo "click ~Next"
            echo "wait Installation type"
            shot 02-installtype
            echo "key ENTER"
            echo "wait Install into this directory:"
            shot 03-destination
            echo "click OK"
            echo "wait Installing"
            shot 04-progress
            echo "wait Change LIBPATH and PATH in CONFIG.SYS?"
            shot 05-configsys
            echo "click ~Yes"
            echo "wait The installation is complete."
            shot 06-complete
            echo "click ~OK"
            echo "wait Please read the following notes."
            shot 07-readme
            echo "click OK"
            echo "wait Do you want to restart the system now?"
            shot 08-reboot
            echo "click ~Yes"
        } >"$steps"
    fi
fi

xvfb_pid=
cleanup() { if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi; }
trap cleanup EXIT
display_env=(-u DISPLAY OS2_DISPLAY=headless)
if [ "$x11" = 1 ]; then
    if [ "$interactive" = 0 ]; then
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
        display_env=(DISPLAY=":$display" OS2_DISPLAY=x11)
    else
        display_env=(OS2_DISPLAY=x11)
    fi
fi
script_env=()
[ -n "$steps" ] && script_env=(OS2_SCRIPT="$steps")

set +e
env -u XDG_DATA_HOME "${display_env[@]}" OS2_ROOT="$root" HOME="$out/home" "${script_env[@]}" \
    "$root/s/setup" >"$out/setup.out" 2>&1
status=$?
set -e

echo "== setup ended with exit code $status"
if [ -s "$out/setup.out" ]; then
    echo "== its output"
    cat "$out/setup.out"
fi
echo "== files under C:\\DEMO"
if [ -d "$root/c/DEMO" ]; then (cd "$root/c" && find DEMO | sort); else echo "(none)"; fi
log=$(find "$root/c" -maxdepth 2 -iname setup.log | head -n 1)
echo "== the last lines of setup.log"
if [ -n "$log" ]; then tail -n 5 "$log" | tr -d '\r'; else echo "(none)"; fi
copy=$(find "$root/c" -maxdepth 2 -iname install.scr | head -n 1)
echo "== the installed copy of the script (${copy#$root/})"
if [ -n "$copy" ]; then head -n 12 "$copy" | tr -d '\r'; echo "..."; else echo "(none)"; fi
echo "== config.sys"
tr -d '\r' <"$root/c/CONFIG.SYS"
# Yes leaves a backup beside config.sys; No leaves config.sys as it was and an edited copy in
# the installation directory.
backup=$(find "$root/c" -maxdepth 1 -iname config.set | head -n 1)
edited=$(find "$root/c" -mindepth 2 -maxdepth 2 -iname config.set | head -n 1)
if [ -n "$backup" ]; then
    echo "== its backup (${backup#$root/})"
    tr -d '\r' <"$backup"
elif [ -n "$edited" ]; then
    echo "== the edited copy for the user to apply (${edited#$root/})"
    tr -d '\r' <"$edited"
else
    echo "== no backup and no edited copy of config.sys"
fi
echo "== screenshots in $out/shots"
ls "$out/shots"
exit "$status"
