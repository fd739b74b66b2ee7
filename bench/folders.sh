#!/bin/bash
# The program over real folders, whole process and headless: /INFO over one
# directory of many small hard-linked Targa files, in files per second beside
# `file` on the same files (when it is installed), and /CONV over many small
# Targa files with the number of directory listings it made (when strace is
# installed), and /INFO and /CONV per file in a folder 1, 32 and 64 folders
# deep, named by its whole path from the top, beside depth 1.
#
# Usage: bench/folders.sh [BUILD_DIR]      (default: build)
#
# Environment:
#   SIZES="500 1000 10000 100000"   directory sizes for /INFO (" " skips them)
#   CONVERT=10000                   files for /CONV (0 skips it)
#   DEPTHS="1 32 64"                 folder depths for the cost by depth
#   DEPTH_FILES=2000                 files in the deepest folder (0 skips it)
#   RUNS=3                          timed runs of each; the best counts
#   SCRATCH=DIR                     where the folders are made (default: a
#                                   new temporary directory, removed after)
set -eu

BUILD=${1:-build}
QUARVIX=$(cd "$BUILD" && pwd)/quarvix
SIZES=${SIZES:-500 1000 10000 100000}
CONVERT=${CONVERT:-10000}
DEPTHS=${DEPTHS:-1 32 64}
DEPTH_FILES=${DEPTH_FILES:-2000}
RUNS=${RUNS:-3}
# The program's check, the scratch folder WORK, small_targa and make_folder.
# shellcheck source=bench/common.sh
. "$(dirname "$0")/common.sh"

# best_time COMMAND...: the shortest wall-clock time of RUNS runs, seconds.
best_time() {
    local best="" start end took
    for _ in $(seq "$RUNS"); do
        start=$(date +%s.%N)
        "$@" </dev/null >/dev/null 2>&1 || true
        end=$(date +%s.%N)
        took=$(echo "$end - $start" | bc -l)
        if [ -z "$best" ] || [ "$(echo "$took < $best" | bc -l)" = 1 ]; then
            best=$took
        fi
    done
    echo "$best"
}

rate() { echo "scale=0; $1 / $2" | bc -l; }

echo "/INFO \"*.*\" /PAUSE:- over one directory of small files (best of $RUNS)"
printf '%10s %12s %14s %12s %14s %8s\n' files quarvix-s quarvix-files/s file-s file-files/s ratio
for count in $SIZES; do
    folder=$WORK/info-$count
    make_folder "$folder" "$count"
    ours=$(cd "$folder" && best_time "$QUARVIX" /INFO '*.*' /PAUSE:-)
    if command -v file >/dev/null; then
        (cd "$folder" && find . -maxdepth 1 -type f -printf '%f\n' >"$WORK/names")
        theirs=$(cd "$folder" && best_time file -f "$WORK/names")
        printf '%10d %12.3f %14d %12.3f %14d %8.1f\n' "$count" "$ours" "$(rate "$count" "$ours")" \
            "$theirs" "$(rate "$count" "$theirs")" "$(echo "$theirs / $ours" | bc -l)"
    else
        printf '%10d %12.3f %14d %12s %14s %8s\n' "$count" "$ours" "$(rate "$count" "$ours")" - - -
    fi
    rm -rf "$folder"
done

if [ "$CONVERT" -gt 0 ]; then
    echo
    echo "/CONV \"*.TGA\" over $CONVERT small Targa files"
    folder=$WORK/conv
    make_folder "$folder" "$CONVERT"
    start=$(date +%s.%N)
    (cd "$folder" && "$QUARVIX" /CONV '*.TGA' </dev/null >/dev/null 2>&1) || true
    end=$(date +%s.%N)
    took=$(echo "$end - $start" | bc -l)
    outputs=$(find "$folder" -name '*.ORX' | wc -l)
    printf '%d outputs in %.3f s: %d files/s\n' "$outputs" "$took" "$(rate "$outputs" "$took")"
    if command -v strace >/dev/null; then
        rm -f "$folder"/*.ORX
        (cd "$folder" && strace -f -o "$WORK/trace" -e trace=openat,getdents64 \
            "$QUARVIX" /CONV '*.TGA' </dev/null >/dev/null 2>&1) || true
        listings=$(grep -c 'O_DIRECTORY' "$WORK/trace" || true)
        reads=$(grep -c '^[0-9]* *getdents64' "$WORK/trace" || true)
        echo "directory opens for listing: $listings; getdents64 calls: $reads"
        rm -f "$folder"/*.ORX
        (cd "$folder" && strace -f -c -o "$WORK/summary" "$QUARVIX" /CONV '*.TGA' \
            </dev/null >/dev/null 2>&1) || true
        echo "strace -c:"
        cat "$WORK/summary"
    fi
    rm -rf "$folder"
fi

if [ "$DEPTH_FILES" -gt 0 ]; then
    echo
    echo "/INFO and /CONV per file in a folder DEPTH folders below the run's own (best of $RUNS)"
    # Every depth's folder is made first and the runs take the depths in
    # turn, so that a machine that slows down or speeds up meanwhile weighs
    # on every depth alike.
    declare -A deep info conv
    for depth in $DEPTHS; do
        path=""
        for level in $(seq "$depth"); do
            path="${path}Folder$(printf '%02d' "$level")/"
        done
        deep[$depth]=$path
        make_folder "$WORK/depth-$depth/$path" "$DEPTH_FILES"
    done
    for _ in $(seq "$RUNS"); do
        for depth in $DEPTHS; do
            for job in INFO CONV; do
                if [ $job = INFO ]; then
                    set -- /INFO "${deep[$depth]}*.*" /PAUSE:-
                else
                    set -- /CONV "${deep[$depth]}*.TGA"
                fi
                took=$(cd "$WORK/depth-$depth" && RUNS=1 best_time "$QUARVIX" "$@")
                if [ $job = INFO ]; then
                    if [ -z "${info[$depth]:-}" ] || [ "$(echo "$took < ${info[$depth]}" | bc -l)" = 1 ]; then
                        info[$depth]=$took
                    fi
                elif [ -z "${conv[$depth]:-}" ] || [ "$(echo "$took < ${conv[$depth]}" | bc -l)" = 1 ]; then
                    conv[$depth]=$took
                fi
            done
        done
    done
    printf '%6s %8s %14s %8s %14s %8s\n' depth files info-us/file ratio conv-us/file ratio
    first=${DEPTHS%% *}
    for depth in $DEPTHS; do
        printf '%6d %8d %14.1f %8.2f %14.1f %8.2f\n' "$depth" "$DEPTH_FILES" \
            "$(echo "${info[$depth]} * 1000000 / $DEPTH_FILES" | bc -l)" \
            "$(echo "${info[$depth]} / ${info[$first]}" | bc -l)" \
            "$(echo "${conv[$depth]} * 1000000 / $DEPTH_FILES" | bc -l)" \
            "$(echo "${conv[$depth]} / ${conv[$first]}" | bc -l)"
        rm -rf "$WORK/depth-$depth"
    done
fi
