#!/usr/bin/env bash
# Speed of the file management, measured against the plain way of doing the
# same work, side by side in the same run. Prints the median ratios.
#
#   bench/filemgmt.sh
#
# 1. The File management list of a folder of LIST_FILES recordings (the scan,
#    the list filled and shown) against a bare loop that opens each file,
#    reads its first 288 bytes and closes it. Goal: within 1.3x.
# 2. The same list for BIG_FILES recordings: the time per file should stay
#    about what it is for LIST_FILES (no quadratic filling).
# 3. um2400-cli files copy of COPY_FILES recordings of COPY_BYTES bytes
#    against cp of the same files. Goal: within 1.2x.
#
# Settings (environment): ROUNDS (5), LIST_FILES (10000), BIG_FILES (100000,
# 0 skips step 2), COPY_FILES (1000, 0 skips step 3), COPY_BYTES (1048576), BENCH_DIR (where
# the files go; a new folder under /var/tmp by default, removed at the end),
# UM2400_BENCH_BUILD (the build folder; build/ of this checkout by default).
set -euo pipefail
UM2400_ROOT=$(cd "$(dirname "$0")/.." && pwd)
source "$UM2400_ROOT/tools/setup.sh"

ROUNDS=${ROUNDS:-5}
LIST_FILES=${LIST_FILES:-10000}
BIG_FILES=${BIG_FILES:-100000}
COPY_FILES=${COPY_FILES:-1000}
COPY_BYTES=${COPY_BYTES:-1048576}
BUILD=${UM2400_BENCH_BUILD:-$UM2400_ROOT/build}

export CCACHE_BASEDIR="$UM2400_ROOT" CCACHE_NOHASHDIR=1
if [ ! -f "$BUILD/build.ninja" ]; then
  cmake -S "$UM2400_ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DUM2400_TESTS=OFF
fi
cmake --build "$BUILD" --parallel "$(nproc)" --target filemgmt_bench um2400-cli
BENCH=$BUILD/filemgmt_bench
CLI=$BUILD/um2400-cli

if [ -n "${BENCH_DIR:-}" ]; then
  WORK=$BENCH_DIR
  mkdir -p "$WORK"
else
  WORK=$(mktemp -d /var/tmp/um2400-bench-XXXXXX)
  trap 'rm -rf "$WORK"' EXIT
fi

now() { date +%s.%N; }
elapsed() { awk -v a="$(now)" -v b="$1" 'BEGIN { printf "%.6f", a - b }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.6f", a / b }'; }
median() { printf '%s\n' "$@" | sort -g | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }
show() { printf '%.3f' "$1"; }

make_folder() {  # folder count bytes
  if [ ! -f "$1/.complete-$2-$3" ]; then
    rm -rf "$1"
    mkdir -p "$1"
    "$BENCH" make "$1" "$2" "$3"
    touch "$1/.complete-$2-$3"
  fi
}

# 1. The list against the bare loop.
LIST_DIR=$WORK/list-$LIST_FILES
make_folder "$LIST_DIR" "$LIST_FILES" 4096
echo "== File management list of $LIST_FILES recordings vs open/read 288 bytes/close"
ratios=() lists=()
for ((r = 1; r <= ROUNDS; r++)); do
  bare=$("$BENCH" bare "$LIST_DIR" 2>/dev/null)
  list=$("$BENCH" list "$LIST_DIR" 2>/dev/null)
  ratios+=("$(ratio "$list" "$bare")")
  lists+=("$list")
  echo "  round $r: list $(show "$list") s, bare loop $(show "$bare") s, ratio $(show "${ratios[-1]}")"
done
LIST_MEDIAN=$(median "${lists[@]}")
echo "median ratio list / bare loop: $(show "$(median "${ratios[@]}")") (goal: at most 1.3)"

# 2. Ten times the files: the time per file should not grow with the count.
if [ "$BIG_FILES" -gt 0 ]; then
  BIG_DIR=$WORK/list-$BIG_FILES
  make_folder "$BIG_DIR" "$BIG_FILES" 1024
  echo "== File management list of $BIG_FILES recordings"
  ratios=() bigs=()
  for ((r = 1; r <= ROUNDS; r++)); do
    bare=$("$BENCH" bare "$BIG_DIR" 2>/dev/null)
    list=$("$BENCH" list "$BIG_DIR" 2>/dev/null)
    ratios+=("$(ratio "$list" "$bare")")
    bigs+=("$list")
    echo "  round $r: list $(show "$list") s, bare loop $(show "$bare") s, ratio $(show "${ratios[-1]}")"
  done
  echo "median ratio list / bare loop: $(show "$(median "${ratios[@]}")")"
  per_small=$(ratio "$LIST_MEDIAN" "$LIST_FILES")
  per_big=$(ratio "$(median "${bigs[@]}")" "$BIG_FILES")
  echo "time per file, $BIG_FILES vs $LIST_FILES files: $(show "$(ratio "$per_big" "$per_small")")" \
       "(1 is linear; quadratic filling would give $((BIG_FILES / LIST_FILES)))"
fi

# 3. Copy and rename against cp.
[ "$COPY_FILES" -gt 0 ] || exit 0
COPY_DIR=$WORK/copy-src
make_folder "$COPY_DIR" "$COPY_FILES" "$COPY_BYTES"
echo "== files copy of $COPY_FILES recordings of $COPY_BYTES bytes vs cp"
ratios=()
for ((r = 1; r <= ROUNDS; r++)); do
  rm -rf "$WORK/to-cp" "$WORK/to-um2400"
  mkdir "$WORK/to-cp" "$WORK/to-um2400"
  sync
  start=$(now)
  cp "$COPY_DIR"/*.WAV "$WORK/to-cp/"
  cp_time=$(elapsed "$start")
  sync
  start=$(now)
  "$CLI" files copy "$COPY_DIR" "$WORK/to-um2400" --prefix C_ >/dev/null 2>"$WORK/copy.err"
  um_time=$(elapsed "$start")
  copied=$(find "$WORK/to-um2400" -name 'C_*.WAV' | wc -l)
  if [ "$copied" -ne "$COPY_FILES" ]; then
    echo "files copy made $copied of $COPY_FILES copies:" >&2
    cat "$WORK/copy.err" >&2
    exit 1
  fi
  ratios+=("$(ratio "$um_time" "$cp_time")")
  echo "  round $r: files copy $(show "$um_time") s, cp $(show "$cp_time") s, ratio $(show "${ratios[-1]}")"
done
echo "median ratio files copy / cp: $(show "$(median "${ratios[@]}")") (goal: at most 1.2)"
