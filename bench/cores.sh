#!/usr/bin/env bash
# The search on every core: warm, on tmpfs copies of real trees mounted in a
# folder only root can change (so that the search opens files by the fast
# way that needs no check of the folders on the path), the search at every
# thread count up to the cores and at its default against ripgrep at the
# same threads, taking turns, medians, with each one's processor time and
# sleeps, and the floor (read_floor: the tree listed and read whole at those
# threads, nothing searched); then the part of the search that only one
# thread at a time can do (bench/serial_part, from the bench preset's build,
# whose engine times its lock). The trees: the benchmark corpus, /usr/share,
# the Python standard library and the kernel source (Debian's linux-source,
# installed when missing). Needs root, for the mount.
#   bench/cores.sh [REPEAT] [TREE ...]    (default 5; the four trees above)
#   CORES_MOUNT=dir places the tmpfs elsewhere than /srv/cores
set -euo pipefail
cd "$(dirname "$0")/.."
if [[ $(id -u) -ne 0 ]]; then
  echo "bench/cores.sh mounts a tmpfs for its trees, which needs root: run it as root" >&2
  exit 1
fi
bash scripts/install-deps.sh ripgrep python3 time xz-utils linux-source
bash scripts/build-release.sh textsearch-cli read_floor
cmake --preset bench >/dev/null
cmake --build --preset bench -j "$(nproc)" --target serial_part
source bench/corpus.sh
repeat=${1:-5}
shift || true

mount_point=${CORES_MOUNT:-/srv/cores}
mkdir -p "$mount_point"
chmod 755 "$mount_point"
if ! mountpoint -q "$mount_point"; then
  mount -t tmpfs -o size=8g,mode=755 tmpfs "$mount_point"
fi
# Copies `from` into the tmpfs as `name`, once.
copy_tree() {
  local name=$1 from=$2
  [[ -e "$mount_point/$name" ]] || cp -a "$from" "$mount_point/$name"
}
if [[ $# -gt 0 ]]; then
  trees=()
  for tree in "$@"; do
    copy_tree "$(basename "$tree")" "$tree"
    trees+=("$mount_point/$(basename "$tree")")
  done
else
  python_library=$(python3 -c 'import sysconfig; print(sysconfig.get_paths()["stdlib"])')
  kernel_archive=$(ls /usr/src/linux-source-*.tar.xz | sort -V | tail -1)
  copy_tree corpus "$corpus"
  copy_tree share /usr/share
  copy_tree python "$python_library"
  if [[ ! -e "$mount_point/linux" ]]; then
    mkdir "$mount_point/linux"
    tar -xJf "$kernel_archive" -C "$mount_point/linux" --strip-components=1
  fi
  trees=("$mount_point/corpus" "$mount_point/share" "$mount_point/python" "$mount_point/linux")
fi

for tree in "${trees[@]}"; do
  echo
  echo "$(find "$tree" -type f | wc -l) files, $(find "$tree" -type d | wc -l) folders, $(du -sh "$tree" | cut -f1)"
  python3 bench/threads.py --cli build/release/cli/textsearch-cli --floor build/release/bench/read_floor \
    --tree "$tree" --repeat "$repeat"
  echo
  echo "the part only one thread at a time can do, $tree, median of $repeat:"
  build/bench/bench/serial_part "$tree" "$repeat" $(seq 2 "$(nproc)")
done
