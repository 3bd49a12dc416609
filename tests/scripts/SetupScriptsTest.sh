#!/usr/bin/env bash
# The set-up scripts, run against stand-ins for cmake, apt-get and dpkg-query on PATH:
# ./play builds only the game before it starts it, and the install scripts wait for a
# package manager that holds apt's lock instead of failing at once.
set -uo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }

tree=$tmp/tree
stubs=$tmp/stubs
mkdir -p "$tree/scripts" "$stubs"
cp "$root/play" "$tree/"
cp "$root/scripts/build" "$root/scripts/install-deps" "$root/scripts/apt-get-waiting" "$tree/scripts/"

# cmake: records each call; configuring makes build.ninja, building makes a game binary
# that says it started.
cat >"$stubs/cmake" <<'SH'
#!/usr/bin/env bash
echo "$*" >>"$STUB_LOG/cmake.log"
if [ "$1" = "--build" ]; then
  mkdir -p build
  printf '#!/bin/sh\necho "game started $*"\n' >build/linehold
  chmod +x build/linehold
else
  mkdir -p build && touch build/build.ninja
fi
SH
# dpkg-query: every package present, or every one missing with STUB_MISSING=1.
cat >"$stubs/dpkg-query" <<'SH'
#!/usr/bin/env bash
[ "${STUB_MISSING:-0}" = 1 ] && exit 1
printf 'install ok installed'
SH
# apt-get: `update` fails on the lists' lock for the first STUB_LOCKED calls (or with
# another error when STUB_OTHER_ERROR=1); every call is logged.
cat >"$stubs/apt-get" <<'SH'
#!/usr/bin/env bash
echo " $* " >>"$STUB_LOG/apt.log"
case " $* " in
  *" update "*)
    n=$(grep -c ' update ' "$STUB_LOG/apt.log")
    if [ "${STUB_OTHER_ERROR:-0}" = 1 ]; then
      echo "E: The repository 'http://deb.invalid bookworm Release' does not have a Release file." >&2
      exit 100
    fi
    if [ "$n" -le "${STUB_LOCKED:-0}" ]; then
      echo "E: Could not get lock /var/lib/apt/lists/lock. It is held by process 4242 (apt-get)" >&2
      echo "E: Unable to lock directory /var/lib/apt/lists/" >&2
      exit 100
    fi ;;
esac
exit 0
SH
printf '#!/bin/sh\necho 0\n' >"$stubs/id"   # root, so no sudo is asked for
chmod +x "$stubs"/*

run() {  # run NAME COMMAND...: output in $tmp/NAME.out, status in $status
  local name=$1; shift
  rm -f "$tmp"/*.log
  (cd "$tree" && env PATH="$stubs:$PATH" STUB_LOG="$tmp" LINEHOLD_APT_WAIT_INTERVAL=0.05 "$@") \
    >"$tmp/$name.out" 2>&1
  status=$?
}

# ---- ./play builds the game alone, then starts it with the player's flags ----
run play ./play --touch
[ "$status" -eq 0 ] || fail "./play exited $status: $(cat "$tmp/play.out")"
build_line=$(grep -- '--build' "$tmp/cmake.log")
case "$build_line" in
  *"--target linehold") ;;
  *) fail "./play should build only the game target, cmake was called with: $build_line" ;;
esac
grep -q 'game started --touch' "$tmp/play.out" || fail "./play did not start the game: $(cat "$tmp/play.out")"

# ---- scripts/build with no target builds everything (what ./test needs) ----
run build scripts/build
case "$(grep -- '--build' "$tmp/cmake.log")" in
  *--target*) fail "scripts/build without targets should build every target" ;;
esac

# ---- the install script waits while another package manager holds the lock ----
run wait env STUB_MISSING=1 STUB_LOCKED=2 scripts/install-deps
[ "$status" -eq 0 ] || fail "install-deps gave up on a lock that was let go: $(cat "$tmp/wait.out")"
[ "$(grep -c ' update ' "$tmp/apt.log")" -eq 3 ] || fail "apt-get update should be tried three times: $(cat "$tmp/apt.log")"
grep -q ' install ' "$tmp/apt.log" || fail "install-deps did not install after the lock was let go"
[ "$(grep -c 'waiting for it to finish' "$tmp/wait.out")" -eq 1 ] ||
  fail "the wait should be told once: $(cat "$tmp/wait.out")"
grep -q 'held by process 4242 (apt-get)' "$tmp/wait.out" || fail "the message should name the lock's holder"

# ---- ... but not for ever ----
run stuck env STUB_MISSING=1 STUB_LOCKED=100000 LINEHOLD_APT_WAIT=1 scripts/install-deps
[ "$status" -ne 0 ] || fail "install-deps should fail when the lock is never let go"
grep -q 'giving up' "$tmp/stuck.out" || fail "no word of giving up: $(cat "$tmp/stuck.out")"

# ---- another failure is reported at once, in apt-get's words ----
run other env STUB_MISSING=1 STUB_OTHER_ERROR=1 scripts/install-deps
[ "$status" -ne 0 ] || fail "install-deps should fail when apt-get update fails"
[ "$(grep -c ' update ' "$tmp/apt.log")" -eq 1 ] || fail "a failure that is not a lock should not be retried"
grep -q 'does not have a Release file' "$tmp/other.out" || fail "apt-get's own message was lost"

if [ "$failed" -eq 0 ]; then echo "SetupScripts: all checks passed"; fi
exit "$failed"
