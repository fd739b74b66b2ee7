#!/bin/bash
# Description files, whole process and headless: /4DOS over folders of many
# small Targa files, its time and the bytes the run wrote (as the kernel
# counts write calls, standard output included) beside /INFO of the same
# folder; then viewing many small pictures with and without a large
# DESCRIPT.ION beside them.
#
# Usage: bench/descriptions.sh [BUILD_DIR]      (default: build)
#
# Environment:
#   SIZES="1000 10000 100000"   folder sizes for /4DOS
#   PICTURES=500                pictures viewed
#   LINES=100000                lines of the DESCRIPT.ION beside them
#   RUNS=3                      timed runs of each; the best counts
#   SCRATCH=DIR                 where the folders are made (default: a new
#                               temporary directory, removed after)
#
# Targets: ten times the files costs at most twelve times the time and the
# bytes written; /4DOS of 10,000 files at most 3 times /INFO of them; viewing
# beside the description file at most 1.5 times viewing without it.
set -eu

BUILD=${1:-build}
QUARVIX=$(cd "$BUILD" && pwd)/quarvix
SIZES=${SIZES:-1000 10000 100000}
PICTURES=${PICTURES:-500}
LINES=${LINES:-100000}
RUNS=${RUNS:-3}
# The program's check, the scratch folder WORK, small_targa and make_folder.
# shellcheck source=bench/common.sh
. "$(dirname "$0")/common.sh"
export QUARVIX_DISPLAY=none QUARVIX_SOUND=off

# measure DIR KEYS ARGUMENTS...: the best wall-clock time of RUNS runs of the
# program in DIR with standard input from the file KEYS, and the bytes the
# best run wrote, as "SECONDS BYTES". A DESCRIPT.ION the run writes is
# removed before each run when CLEAN is set.
measure() {
    local dir=$1 keys=$2 best="" bytes="" out
    shift 2
    for _ in $(seq "$RUNS"); do
        if [ -n "${CLEAN:-}" ]; then rm -f "$dir/DESCRIPT.ION"; fi
        # The shell reads its own write count after the program has ended,
        # which then holds the program's.
        # shellcheck disable=SC2016 # expanded by the inner shell
        out=$(cd "$dir" && bash -c '
            start=$(date +%s%N)
            "$@" <"$0" >/dev/null 2>&1 || true
            end=$(date +%s%N)
            echo "$(( (end - start) / 1000 )) $(sed -n "s/^wchar: //p" /proc/$$/io)"' \
            "$keys" "$QUARVIX" "$@")
        if [ -z "$best" ] || [ "${out% *}" -lt "$best" ]; then
            best=${out% *} bytes=${out#* }
        fi
    done
    echo "$(echo "scale=4; $best / 1000000" | bc -l) $bytes"
}

ratio() { echo "scale=2; $1 / $2" | bc -l; }
verdict() { if [ "$(echo "$1 <= $2" | bc -l)" = 1 ]; then echo ok; else echo OVER; fi; }

: >"$WORK/no-keys"
echo "/4DOS \"*.*\" over one folder of small files, beside /INFO (best of $RUNS)"
printf '%8s %10s %14s %10s %10s %8s %8s\n' files 4dos-s 4dos-bytes lines info-s 4dos/info ""
previous=""
for count in $SIZES; do
    folder=$WORK/describe-$count
    make_folder "$folder" "$count"
    read -r info _ <<<"$(measure "$folder" "$WORK/no-keys" /INFO '*.*' /PAUSE:-)"
    read -r took bytes <<<"$(CLEAN=1 measure "$folder" "$WORK/no-keys" /4DOS '*.*')"
    lines=$(wc -l <"$folder/DESCRIPT.ION")
    printf '%8d %10.3f %14d %10d %10.3f %8.2f %8s\n' "$count" "$took" "$bytes" "$lines" "$info" \
        "$(ratio "$took" "$info")" \
        "$(if [ "$count" = 10000 ]; then verdict "$(ratio "$took" "$info")" 3; fi)"
    if [ -n "$previous" ]; then
        read -r count0 took0 bytes0 <<<"$previous"
        if [ "$count" = $((count0 * 10)) ]; then
            printf '    %d -> %d files: time x%s (%s), bytes x%s (%s)\n' "$count0" "$count" \
                "$(ratio "$took" "$took0")" "$(verdict "$(ratio "$took" "$took0")" 12)" \
                "$(ratio "$bytes" "$bytes0")" "$(verdict "$(ratio "$bytes" "$bytes0")" 12)"
        fi
    fi
    previous="$count $took $bytes"
    rm -rf "$folder"
done

echo
echo "Viewing $PICTURES small pictures, keys from standard input (best of $RUNS)"
folder=$WORK/view
make_folder "$folder" "$PICTURES"
yes '' | head -n "$PICTURES" | tr '\n' '\r' >"$WORK/keys"
read -r without _ <<<"$(measure "$folder" "$WORK/keys" '*.TGA' /PAUSE:- /SOUND:-)"
seq -f 'N%07g.TXT a description of some other file' 0 $((LINES - 1)) |
    sed 's/$/\r/' >"$folder/DESCRIPT.ION"
read -r with _ <<<"$(measure "$folder" "$WORK/keys" '*.TGA' /PAUSE:- /SOUND:-)"
printf 'without: %.3f s; beside %d lines: %.3f s; x%s (%s)\n' "$without" "$LINES" "$with" \
    "$(ratio "$with" "$without")" "$(verdict "$(ratio "$with" "$without")" 1.5)"
rm -rf "$folder"
