#!/usr/bin/env bash
# Times whole runs of quarvix (start-up included) side by side with the tools
# that do the nearest job, in one hyperfine run per job, and prints medians,
# spread and ratios.
#
# Usage: bench/compare.sh [WORKLOAD_DIR [OUT_DIR]]
#
# WORKLOAD_DIR defaults to build/bench-workload and is built there by
# bench/make-workload.sh when it holds no workload; OUT_DIR (default
# build/bench-results) receives one hyperfine JSON per job and table.md.
#
# Environment:
#   QUARVIX=build/quarvix  the program to time
#   RUNS=10                timed runs of each quick job (WARMUP=2 warm-up runs)
#   SLOW_RUNS=3            timed runs of a job whose peer takes seconds
#   ONLY=REGEX             run only the jobs whose names match (grep -E)
#
# Needs hyperfine, jq and ImageMagick (Debian packages hyperfine, jq and
# imagemagick). The machine may be busy: compare ratios of one run, not
# times of different runs.
# The benchmark commands are single-quoted on purpose: hyperfine's shell
# expands them.
# shellcheck disable=SC2016
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/.." && pwd)
WORK=${1:-$top/build/bench-workload}
OUT=${2:-$top/build/bench-results}
QUARVIX=${QUARVIX:-$top/build/quarvix}
RUNS=${RUNS:-10}
WARMUP=${WARMUP:-2}
SLOW_RUNS=${SLOW_RUNS:-3}
ONLY=${ONLY:-}

missing=
for tool in hyperfine jq convert mogrify; do
    command -v "$tool" >/dev/null || missing="$missing $tool"
done
if [ -n "$missing" ]; then
    echo "$0: missing:$missing (apt-get install hyperfine jq imagemagick)" >&2
    exit 1
fi
if [ ! -x "$QUARVIX" ]; then
    echo "$0: $QUARVIX is not built (cmake --build build)" >&2
    exit 1
fi
if [ ! -f "$WORK/photo/p16.tga" ] || [ ! -f "$WORK/palette.ppm" ]; then
    "$here/make-workload.sh" "$WORK"
fi

mkdir -p "$OUT"
OUT=$(cd "$OUT" && pwd)
QUARVIX=$(cd "$(dirname "$QUARVIX")" && pwd)/$(basename "$QUARVIX")
export Q=$QUARVIX
export S="$OUT/scratch"
rm -rf "$S"
mkdir -p "$S/conv" "$S/b" "$S/shots" "$S/png"
cp "$WORK"/photo/*.tga "$S/conv/"
cd "$WORK"

# Headless, silent, no waits: the run does its job and ends.
export QUARVIX_DISPLAY=none QUARVIX_SOUND=off
VIEW='/PAUSE:- /SOUND:-'
export VIEW

# Before every timed run the outputs of the run before are removed, for the
# program and its peers alike: on ext4, replacing an existing file (by rename
# or by truncation) makes the kernel write the new data out at once.
export CLEAN='rm -f "$S"/conv/*.ORX "$S"/b/* "$S"/shots/* "$S"/png/*'

# job NAME SPEED CHECKS COMMAND...
#   CHECKS: space-separated "peer:INDEX:AT-LEAST" (the peer's median over
#   quarvix's) and "floor:INDEX:AT-MOST" (quarvix's over the floor's) targets,
#   0 for a ratio shown without a target;
#   COMMAND 1 is quarvix, the others peers and floors, each "label=command";
#   SPEED: quick, slow (the peer takes seconds: SLOW_RUNS) or bare (a command
#   of milliseconds, started without a shell).
: >"$OUT/jobs.tsv"
job() {
    local name=$1 speed=$2 checks=$3
    shift 3
    printf '%s\t%s\n' "$name" "$checks" >>"$OUT/jobs.tsv"
    if [ -n "$ONLY" ] && ! printf '%s\n' "$name" | grep -Eq -- "$ONLY"; then
        return 0
    fi
    local runs=$RUNS warm=$WARMUP shell=()
    if [ "$speed" = slow ]; then runs=$SLOW_RUNS warm=1; fi
    # A command of a few milliseconds is started without a shell, whose own
    # start would be most of what is measured.
    if [ "$speed" = bare ]; then shell=(-N) runs=$((RUNS * 5)); fi
    local args=()
    for labelled in "$@"; do
        args+=(--command-name "${labelled%%=*}" "${labelled#*=}")
    done
    echo "== $name" >&2
    hyperfine --style basic "${shell[@]}" --warmup "$warm" --runs "$runs" --prepare "$CLEAN" \
        --export-json "$OUT/$name.json" "${args[@]}" >"$OUT/$name.log" 2>&1 ||
        { echo "   FAILED, see $OUT/$name.log" >&2; rm -f "$OUT/$name.json"; }
}

job conv15 quick "peer:1:8 floor:2:8" \
    'quarvix /CONV=cd "$S/conv" && "$Q" "*.TGA" /CONV /PAUSE:- >/dev/null' \
    'mogrify -depth 5 -compress RLE=mogrify -path "$S/b" -depth 5 -compress RLE photo/*.tga' \
    'cat=cat photo/*.tga >/dev/null'
job conv256 slow "peer:1:40" \
    'quarvix /CONV /COLORS:256 /PALN:0=cd "$S/conv" && "$Q" "*.TGA" /CONV /COLORS:256 /PALN:0 /PAUSE:- >/dev/null' \
    'mogrify -dither None -remap=mogrify -path "$S/b" -dither None -remap palette.ppm -compress RLE photo/*.tga'
job view4 quick "peer:1:8 floor:2:0" \
    'quarvix /MODE:4=$Q "photo/*.tga" /MODE:4 $VIEW >/dev/null' \
    'convert null:=convert photo/*.tga null:' \
    'cat=cat photo/*.tga >/dev/null'
job viewD quick "peer:1:3" \
    'quarvix /MODE:D=$Q "photo/*.tga" /MODE:D $VIEW >/dev/null' \
    'convert null:=convert photo/*.tga null:'
job snapshots quick "peer:1:10" \
    'quarvix /MODE:4 snapshots=QUARVIX_SNAPSHOT="$S/shots" $Q "photo/*.tga" /MODE:4 $VIEW >/dev/null' \
    'convert +adjoin png=convert photo/*.tga +adjoin "$S/png/%02d.png"'
job viewLarge quick "peer:1:8" \
    'quarvix /MODE:4 (4000 x 3000)=$Q large/big.tga /MODE:4 $VIEW >/dev/null' \
    'convert null:=convert large/big.tga null:'
job startup bare "floor:1:3" \
    "quarvix /H=$QUARVIX /H" \
    'cat /dev/null=cat /dev/null'

# The table: per job, each command's median and interquartile range, then the
# ratios the targets name.
{
    echo "date: $(date -u '+%Y-%m-%d %H:%M UTC'); cpu: $(nproc) cores; load: $(cut -d' ' -f1-3 /proc/loadavg)"
    echo
    echo "| job | command | median ms | IQR ms | runs | ratio | target |"
    echo "|---|---|---:|---:|---:|---:|---|"
    while IFS=$'\t' read -r name checks; do
        json=$OUT/$name.json
        [ -f "$json" ] || { echo "| $name | not run or failed | | | | | |"; continue; }
        jq -r --arg checks "$checks" --arg name "$name" '
            def median: sort | if length % 2 == 1 then .[length / 2 | floor]
                else (.[length / 2 - 1] + .[length / 2]) / 2 end;
            def quantile(q): sort | .[((length - 1) * q) | round];
            [.results[] | {name: .command, median: (.times | median),
                           iqr: ((.times | quantile(0.75)) - (.times | quantile(0.25))),
                           runs: (.times | length)}] as $r
            | ($checks | split(" ") | map(select(length > 0) | split(":")
                | {kind: .[0], index: (.[1] | tonumber), limit: (.[2] | tonumber)})) as $c
            | range(0; $r | length) as $i
            | ($c | map(select(.index == $i)) | first) as $check
            | (if $check == null then ["", ""]
               elif $check.kind == "peer" then
                   ($r[$i].median / $r[0].median) as $x
                   | [("peer/quarvix \($x * 10 | round / 10)×"),
                      (if $check.limit == 0 then "" else "at least \($check.limit)×: " + (if $x >= $check.limit then "met" else "NOT MET" end) end)]
               else
                   ($r[0].median / $r[$i].median) as $x
                   | [("quarvix/floor \($x * 10 | round / 10)×"),
                      (if $check.limit == 0 then "" else "within \($check.limit)×: " + (if $x <= $check.limit then "met" else "NOT MET" end) end)]
               end) as $ratio
            | "| \(if $i == 0 then $name else "" end) | \($r[$i].name) | \($r[$i].median * 10000 | round / 10) | \($r[$i].iqr * 10000 | round / 10) | \($r[$i].runs) | \($ratio[0]) | \($ratio[1]) |"
        ' "$json"
    done <"$OUT/jobs.tsv"
} >"$OUT/table.md"
cat "$OUT/table.md"
