#!/usr/bin/env bash
# Makes a demo card image: an MBR partition table with one FAT32 partition at
# sector 8192, labelled DEMO. The image is sparse: it takes little disk space.
set -euo pipefail
image=${1:?usage: make-demo-card.sh IMAGE}
size_mib=${2:-256}
start=8192

rm -f "$image"
truncate -s "${size_mib}M" "$image"
printf 'label: dos\n%s,,c\n' "$start" | sfdisk --quiet --no-reread --no-tell-kernel "$image"
volume_kib=$(( (size_mib * 2048 - start) / 2 ))
mkfs.fat -F 32 -n DEMO --offset "$start" -h "$start" "$image" "$volume_kib" >/dev/null
