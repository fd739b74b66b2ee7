# shellcheck shell=bash
# bench/common.sh: what the folder benchmarks share, sourced after they set
# QUARVIX: the check that the program is built, the scratch folder WORK
# (SCRATCH when set, else a new temporary folder removed at the end), and
# folders of many small Targa files.

if [ ! -x "$QUARVIX" ]; then
    echo "no program at $QUARVIX: build first" >&2
    exit 2
fi
if [ -n "${SCRATCH:-}" ]; then
    mkdir -p "$SCRATCH"
    WORK=$SCRATCH
else
    WORK=$(mktemp -d)
    trap 'rm -rf "$WORK"' EXIT
fi

# A 4 x 4 Targa of 24-bit pixels, 66 bytes.
small_targa() {
    printf '\0\0\2\0\0\0\0\0\0\0\0\0\4\0\4\0\30\0'
    head -c 48 /dev/zero | tr '\0' '\100'
}

# make_folder DIR COUNT: COUNT small Targa files, hard links of one file per
# 50,000 (a file system keeps only so many links to one file).
make_folder() {
    local first
    rm -rf "$1"
    mkdir -p "$1"
    for first in $(seq 0 50000 $(($2 - 1))); do
        small_targa >"$WORK/original.tga"
        # shellcheck disable=SC2016 # expanded by the inner shell
        seq -f "$1/F%07g.TGA" "$first" $((first + 49999 < $2 - 1 ? first + 49999 : $2 - 1)) |
            xargs -n 5000 sh -c 'for n; do ln "$0" "$n"; done' "$WORK/original.tga"
        rm "$WORK/original.tga"
    done
}
