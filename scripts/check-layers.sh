#!/usr/bin/env bash
# Fails when an include points upward: each area may include only itself and the areas below it
# (os2 <- tools <- gui/base <- gui/app <- gui/controls <- gui/dialogs <- setup/services <-
# setup/script <- setup/engine <- setup/ui), and only tests include the stand-in's test support.
# The build tools in gui/tools read only the stand-in's file formats.
#   bash scripts/check-layers.sh
set -euo pipefail
cd "$(dirname "$0")/.."

gui="gui/base gui/app gui/controls gui/dialogs"
declare -A allowed=(
    [os2]="os2"
    [tools]="os2 tools"
    [gui/base]="os2 tools gui/base"
    [gui/app]="os2 tools gui/base gui/app"
    [gui/controls]="os2 tools gui/base gui/app gui/controls"
    [gui/dialogs]="os2 tools $gui"
    [setup/services]="os2 tools $gui setup/services"
    [setup/script]="os2 tools $gui setup/services setup/script"
    [setup/engine]="os2 tools $gui setup/services setup/script setup/engine"
    [setup/ui]="os2 tools $gui setup/services setup/script setup/engine setup/ui"
    [setup]="os2 tools $gui setup"
    [dqa]="os2 tools $gui dqa"
    [gui/tools]="os2 gui/tools"
)

# The area of a path: the longest key of `allowed` it starts with.
area_of() {
    local path=$1 best="" key
    for key in "${!allowed[@]}"; do
        if [[ $path == "$key"/* && ${#key} -gt ${#best} ]]; then best=$key; fi
    done
    printf '%s' "$best"
}

bad=0
while IFS= read -r file; do
    from=$(area_of "$file")
    [[ -z $from ]] && continue
    while IFS= read -r line; do
        target=${line#*\"}; target=${target%%\"*}
        to=$(area_of "$target")
        [[ -z $to ]] && continue # a system or third-party header
        if [[ $target == os2/testing/* && $file != */tests/* && $file != os2/testing/* ]]; then
            echo "$file: only tests include test support: $target"; bad=1; continue
        fi
        ok=0
        for a in ${allowed[$from]}; do [[ $to == "$a" ]] && ok=1; done
        if ((!ok)); then echo "$file: $from includes $to: $target"; bad=1; fi
    done < <(grep -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file" || true)
done < <(git ls-files --cached --others --exclude-standard -- '*.h' '*.hpp' '*.cpp' '*.c' '*.inc')
if ((bad)); then
    echo "upward includes found" >&2
    exit 1
fi
echo "layers: no upward include"
