#!/usr/bin/env bash
# The fuzz targets' scratch folders (one per process, in /dev/shm): a replay
# that exits normally leaves none behind, and the folder of a process that died
# without cleaning up is swept away by the next one.
#   FuzzScratchTest.sh REPLAY_BINARY INPUT
set -uo pipefail
replay=$1
input=$2
base=/dev/shm
[ -d "$base" ] || base=${TMPDIR:-/tmp}
failed=0
fail() { echo "FAIL: $*"; failed=1; }

# A folder left by a process that is gone: the pid of a shell that has exited.
dead=$(sh -c 'echo $$')
stale="$base/linehold-fuzz-$dead"
mkdir -p "$stale/scene" && echo left > "$stale/scene/file"

"$replay" "$input" >/dev/null 2>&1 &
pid=$!
wait "$pid"
status=$?
[ "$status" -eq 0 ] || fail "the replay of $input exited $status"
[ ! -e "$base/linehold-fuzz-$pid" ] || fail "the replay left its scratch folder $base/linehold-fuzz-$pid behind"
[ ! -e "$stale" ] || fail "the scratch folder of a dead process ($stale) was not swept away"
rm -rf "$stale"

[ "$failed" -eq 0 ] && echo "FuzzScratch: all checks passed"
exit "$failed"
