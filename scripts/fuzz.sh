#!/usr/bin/env bash
# Long fuzzing sessions of the libFuzzer targets of the native tree, one after
# the other on one core. Each starts from the target's corpus in the
# repository (tests/native/fuzz-corpus/<name>); afterwards the corpus is
# minimised with -merge=1 and written back, so commit what changed. Prints the
# executions of every session and any finding (crash files stay in the work
# folder, never in the repository).
#   scripts/fuzz.sh [seconds per target] [target names...]
# Targets: the <name>-fuzzer programs in build/native/tests/native.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/common.sh"

seconds=${1:-600}
shift || true
bin=$BUILD_DIR/native/tests/native
corpora=$REPO_ROOT/tests/native/fuzz-corpus
cmake --build "$BUILD_DIR/native" >/dev/null

names=("$@")
if [ ${#names[@]} = 0 ]; then
  for f in "$bin"/*-fuzzer; do names+=("$(basename "${f%-fuzzer}")"); done
fi

work=$BUILD_DIR/native/fuzz-work
total=0
findings=0
for name in "${names[@]}"; do
  exe=$bin/$name-fuzzer
  [ -x "$exe" ] || { echo "no fuzz target $exe" >&2; exit 1; }
  mkdir -p "$work/$name/corpus" "$work/$name/findings" "$corpora/$name"
  log=$work/$name/session.log
  set +e
  ASAN_OPTIONS=detect_leaks=1 "$exe" -max_total_time="$seconds" -rss_limit_mb=1024 -timeout=10 \
    -print_final_stats=1 -artifact_prefix="$work/$name/findings/" \
    "$work/$name/corpus" "$corpora/$name" >"$log" 2>&1
  rc=$?
  set -e
  runs=$(sed -n -E 's/^stat::number_of_executed_units: *([0-9]+).*/\1/p' "$log" | tail -n 1)
  runs=${runs:-0}
  total=$((total + runs))
  found=$(find "$work/$name/findings" -type f | wc -l)
  findings=$((findings + found))
  echo "$name: $runs executions in $seconds s, exit code $rc, findings: $found"
  # minimise: keep only inputs that add coverage, then replace the corpus
  fresh=$work/$name/merged
  rm -rf "$fresh"; mkdir -p "$fresh"
  if "$exe" -merge=1 -rss_limit_mb=1024 -timeout=10 "$fresh" "$corpora/$name" \
       "$work/$name/corpus" >"$work/$name/merge.log" 2>&1 &&
     [ -n "$(ls -A "$fresh")" ]; then
    rm -rf "${corpora:?}/$name"
    mv "$fresh" "$corpora/$name"
  else
    echo "$name: merge failed, corpus left as it was (see $work/$name/merge.log)" >&2
  fi
  echo "$name: corpus $(find "$corpora/$name" -type f | wc -l) files," \
       "$(cat "$corpora/$name"/* | wc -c) bytes"
done
echo "all targets: $total executions, $findings findings"
[ "$findings" = 0 ]
