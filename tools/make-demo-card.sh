#!/usr/bin/env bash
# Makes a demo card image laid out like a card from the recorder: an MBR
# partition table with one FAT32 partition at sector 63, labelled DEMO, whose
# reserved sectors reach up to card sector 4607, so that the firmware place
# (card sectors 4096 to 4607) lies outside every file and the FAT begins right
# after it. Every card command works on it. The image is sparse: it takes
# little disk space.
set -euo pipefail
image=${1:?usage: make-demo-card.sh IMAGE [SIZE_MIB]}
size_mib=${2:-256}
start=63               # card sector of the volume (hiddsec)
firmware_end=4608      # the first card sector after the firmware place
reserved=$((firmware_end - start))

rm -f "$image"
truncate -s "${size_mib}M" "$image"
printf 'label: dos\n%s,,c\n' "$start" | sfdisk --quiet --no-reread --no-tell-kernel "$image"
volume_kib=$(( (size_mib * 2048 - start) / 2 ))
mkfs.fat -F 32 -n DEMO -R "$reserved" --offset "$start" -h "$start" "$image" "$volume_kib" >/dev/null
