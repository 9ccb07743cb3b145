#!/usr/bin/env bash
# Card engine speed against dd, on sparse 32 GiB card images made by mkfs.fat
# (8 and 64 sectors per cluster), timed side by side in the same run:
#
#  recount  `um2400-cli mount` on a card whose FSInfo keeps no free count:
#           the mount reads the whole first FAT sector by sector and counts
#           the free clusters (plus the boot record, FSInfo, label and the
#           first FAT sector, and the FSInfo written back).
#           Against: dd iflag=direct bs=128K reading the same FAT.
#  format   `um2400-cli --yes format`: formatting and preparation, both
#           flows. Against: dd with 128 KiB direct reads and writes moving
#           the same bytes (one FAT read, four FAT copies and the root
#           directory written, flushed at the end).
#
# Each figure is the median over RUNS runs of (our time / dd's time).
# Usage: bench/format_bench.sh [RUNS]      (UM2400_CLI=path to use a build)
# Needs mkfs.fat, dd and about 200 MB of free space where TMPDIR points.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
RUNS=${1:-5}

if [ -z "${UM2400_CLI:-}" ]; then
  # An optimised build without sanitizers, as ./run makes it.
  source "$ROOT/tools/setup.sh"
  um2400_install_missing >/dev/null
  um2400_build "$ROOT/build" -DUM2400_TESTS=OFF >/dev/null
  UM2400_CLI="$ROOT/build/um2400-cli"
fi
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

now() { date +%s.%N; }
# Seconds that a command takes; its output is dropped.
timed() {
  local start end
  start=$(now)
  "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; exit 1; }
  end=$(now)
  echo "$end - $start" | bc -l
}
median() { sort -g | awk '{ v[NR] = $1 } END { m = int((NR + 1) / 2); print (NR % 2) ? v[m] : (v[m] + v[m + 1]) / 2 }'; }
le() {  # a little-endian field of the boot sector: offset, width
  od -An -t u"$2" -j "$1" -N "$2" "$IMG" | tr -d ' '
}
drive_of() {  # the designator that --card gives the image
  "$UM2400_CLI" --card "$IMG" drives | awk -v img="$IMG" 'END { print substr($0, 1, 2) }'
}

printf '%-28s %10s %10s %8s\n' "case" "ours (s)" "dd (s)" "ratio"
for spc in 8 64; do
  IMG="$WORK/card-$spc.img"
  SCRATCH="$WORK/scratch-$spc.img"
  rm -f "$IMG" "$SCRATCH"
  truncate -s 32G "$IMG" "$SCRATCH"
  mkfs.fat -F 32 -s "$spc" "$IMG" >/dev/null
  RSVD=$(le 14 2)
  FATSIZE=$(le 36 4)
  FSINFO=$(le 48 2)
  FAT_BYTES=$((FATSIZE * 512))
  DRIVE=$(drive_of)

  # Recount: the FSInfo says it keeps no count before every run.
  ratios=()
  ours_all=()
  dd_all=()
  for _ in $(seq "$RUNS"); do
    printf '\xff\xff\xff\xff' | dd of="$IMG" bs=1 seek=$((FSINFO * 512 + 488)) conv=notrunc status=none
    ours=$(timed "$UM2400_CLI" --card "$IMG" mount "$DRIVE")
    theirs=$(timed dd if="$IMG" of=/dev/null iflag=direct,skip_bytes,count_bytes bs=128K \
      skip=$((RSVD * 512)) count=$FAT_BYTES)
    ours_all+=("$ours")
    dd_all+=("$theirs")
    ratios+=("$(echo "$ours / $theirs" | bc -l)")
  done
  printf '%-28s %10.3f %10.3f %8.2f\n' "recount, $spc sectors/cluster" \
    "$(printf '%s\n' "${ours_all[@]}" | median)" "$(printf '%s\n' "${dd_all[@]}" | median)" \
    "$(printf '%s\n' "${ratios[@]}" | median)"

  # Format and preparation; dd moves the same bytes in 128 KiB pieces.
  CLUSTERS=$(( ($(le 32 4) - RSVD - 2 * FATSIZE) / spc ))
  DIR_BYTES=$(( CLUSTERS / 1000 * spc * 512 ))
  ratios=()
  ours_all=()
  dd_all=()
  for _ in $(seq "$RUNS"); do
    ours=$(timed "$UM2400_CLI" --card "$IMG" --yes format "$DRIVE")
    start=$(now)
    dd if="$IMG" of=/dev/null iflag=direct,skip_bytes,count_bytes bs=128K \
      skip=$((RSVD * 512)) count=$FAT_BYTES status=none
    dd if=/dev/zero of="$SCRATCH" oflag=direct,seek_bytes iflag=count_bytes bs=128K \
      seek=$((RSVD * 512)) count=$((4 * FAT_BYTES + DIR_BYTES)) conv=notrunc,fsync status=none
    end=$(now)
    theirs=$(echo "$end - $start" | bc -l)
    ours_all+=("$ours")
    dd_all+=("$theirs")
    ratios+=("$(echo "$ours / $theirs" | bc -l)")
  done
  printf '%-28s %10.3f %10.3f %8.2f\n' "format, $spc sectors/cluster" \
    "$(printf '%s\n' "${ours_all[@]}" | median)" "$(printf '%s\n' "${dd_all[@]}" | median)" \
    "$(printf '%s\n' "${ratios[@]}" | median)"
  rm -f "$IMG" "$SCRATCH"
done
