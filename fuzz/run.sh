#!/usr/bin/env bash
# Runs every fuzz target (built by the fuzz preset) for FUZZ_SECONDS each, from its seed
# corpus in fuzz/corpus/<target>. New inputs go to build/fuzz/corpus-work/<target>; a crash,
# hang or leak stops the run, leaves its input in build/fuzz/artifacts and exits non-zero.
# Usage: fuzz/run.sh [SECONDS] [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-${FUZZ_SECONDS:-60}}"
shift || true
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(terrain_file_fuzz scene_file_fuzz preference_store_fuzz request_cache_fuzz service_answer_fuzz
           geocode_answer_fuzz picture_decoder_fuzz mesh_file_fuzz)
fi
mkdir -p build/fuzz/artifacts
# The store and the cache save with fsync: on a memory file system that costs nothing.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi
status=0
for target in "${targets[@]}"; do
  binary="build/fuzz/fuzz/$target"
  work="build/fuzz/corpus-work/$target"
  mkdir -p "$work"
  echo "== $target: ${seconds} s"
  # A target's dictionary of tokens, where it has one, steers mutations toward its format.
  dictionary=()
  if [ -f "fuzz/dictionaries/$target.dict" ]; then dictionary=(-dict="fuzz/dictionaries/$target.dict"); fi
  # -timeout: an input taking longer is a hang; -rss_limit_mb: memory beyond is a failure.
  if ! "$binary" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 "${dictionary[@]}" \
      -artifact_prefix="build/fuzz/artifacts/$target-" "$work" "fuzz/corpus/$target" \
      >"build/fuzz/$target.log" 2>&1; then
    echo "!! $target failed; see build/fuzz/$target.log and build/fuzz/artifacts/"
    tail -40 "build/fuzz/$target.log"
    status=1
  else
    grep -E "^stat::number_of_executed_units|^stat::peak_rss_mb|^#[0-9]+.*DONE" "build/fuzz/$target.log" | tr '\n' ' '
    echo
  fi
done
exit $status
