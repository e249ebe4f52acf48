#!/usr/bin/env bash
# Fails when an include points upward: each area may include only itself and the areas below it
# (os2 <- tools <- gui/base <- gui/app <- gui/controls <- gui/dialogs <- setup/services <-
# setup/script <- setup/engine <- setup/ui; gui <- setup/ui/treelist <- setup/ui), and only tests
# include the stand-in's test support.
# The build tools in gui/tools read only the stand-in's file formats. Inside the stand-in, the
# graphics code (os2/gpi, tests aside) reaches the window manager only through its calls, its
# rectangle helpers, its notices and the paint side's narrow query, never its internals; and its
# kernel services (os2/ itself and os2/zip, the library lutools links) include nothing of its
# presentation side (os2/pm, os2/gpi, os2/fonts, os2/spl, os2/desktop).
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
    [setup/ui]="os2 tools $gui setup/services setup/script setup/engine setup/ui/treelist setup/ui"
    [setup/ui/treelist]="os2 tools $gui setup/ui/treelist"
    [setup]="os2 tools $gui setup"
    [dqa]="os2 tools $gui dqa dqa/host/fw"
    [dqa/host/fw]="os2 tools $gui dqa/host/fw"
    [dqa/host/app]="os2 tools $gui dqa/host/fw dqa dqa/host/app"
    [gui/tools]="os2 gui/tools"
    [examples]="os2 tools $gui examples"
)

# What of os2/pm the graphics code may include.
gpi_from_pm=" os2/pm/PmDefs.h os2/pm/RectList.h os2/pm/WinPaint.h os2/pm/WinSysNotify.h os2/pm/WinSysValues.h os2/pm/WinWindows.h "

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
        if [[ $file == os2/gpi/* && $file != */tests/* && $target == os2/pm/* && $gpi_from_pm != *" $target "* ]]; then
            echo "$file: the graphics code includes a window manager internal: $target"; bad=1; continue
        fi
        if [[ ($file =~ ^os2/[^/]+$ || $file == os2/zip/*) && $file != */tests/* && $file != */testing/* &&
              $target =~ ^os2/(pm|gpi|fonts|spl|desktop)/ ]]; then
            echo "$file: the kernel services include the presentation side: $target"; bad=1; continue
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
