#!/usr/bin/env bash
# The web build's library scripts, the parts that need neither Emscripten nor the network:
# the deb-src entries install-web-deps derives from apt's own sources, and web-deps refusing
# a Recast tarball that is not the checked one before it touches anything.
set -uo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failed=0

fail() { echo "FAIL: $*"; failed=1; }

# ---- deb-src entries from deb822 and one-line sources ----

cat >"$tmp/debian.sources" <<'SRC'
Types: deb
# a comment inside a stanza
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main contrib
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb deb-src
URIs: http://deb.debian.org/debian-security
Suites: bookworm-security
Components: main
Signed-By:
 -----BEGIN PGP PUBLIC KEY BLOCK-----
 .
 mQINBGPL
 -----END PGP PUBLIC KEY BLOCK-----

Types: deb
URIs: http://mirror.invalid/debian
Suites: bookworm
Components: main
Enabled: no

Types: deb-src
URIs: http://sources-only.invalid/debian
Suites: bookworm
Components: main

Types: deb
URIs: http://flat.invalid/repo
Suites: ./
SRC
cat >"$tmp/debian.sources.expected" <<'SRC'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main contrib
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://deb.debian.org/debian-security
Suites: bookworm-security
Components: main
Signed-By:
 -----BEGIN PGP PUBLIC KEY BLOCK-----
 .
 mQINBGPL
 -----END PGP PUBLIC KEY BLOCK-----

Types: deb-src
URIs: http://flat.invalid/repo
Suites: ./

SRC

cat >"$tmp/sources.list" <<'SRC'
deb http://deb.debian.org/debian bookworm main contrib
# deb http://commented.invalid/debian bookworm main
deb [arch=amd64 signed-by=/usr/share/keyrings/k.gpg] http://security.debian.org/debian-security bookworm-security main
deb-src http://deb.debian.org/debian bookworm main
deb http://other.invalid/debian trixie main
SRC
cat >"$tmp/sources.list.expected" <<'SRC'
deb-src http://deb.debian.org/debian bookworm main contrib
deb-src [arch=amd64 signed-by=/usr/share/keyrings/k.gpg] http://security.debian.org/debian-security bookworm-security main
SRC

for f in debian.sources sources.list; do
  if ! "$root/scripts/install-web-deps" --print-sources="$tmp/$f" >"$tmp/$f.got" 2>&1; then
    fail "install-web-deps --print-sources=$f exited non-zero: $(cat "$tmp/$f.got")"
  elif ! diff -u "$tmp/$f.expected" "$tmp/$f.got"; then
    fail "deb-src entries derived from $f (diff above)"
  fi
done

# ---- a Recast tarball that is not the checked one ----

good_sha=8ea6bcab550ce4a44b419959d888f5f03a64c8b2a3c45eec1a8965d045b4e2a5
printf 'not the recastnavigation archive\n' >"$tmp/damaged.tar.gz"
damaged_sha=$(sha256sum "$tmp/damaged.tar.gz" | cut -d' ' -f1)

# Each case: how the tarball is named, and what the error must say.
run_case() {  # name, expected text, web-deps arguments / env
  local name=$1 want=$2; shift 2
  local cache=$tmp/cache-$name out rc
  out=$(env LINEHOLD_WEB_CACHE="$cache" "$@" 2>&1); rc=$?
  [ "$rc" -eq 1 ] || fail "$name: exit status $rc, expected 1 (output: $out)"
  [[ $out == *"$want"* ]] || fail "$name: output lacks '$want': $out"
  [ ! -e "$cache" ] || fail "$name: the cache $cache was created before the check"
}
run_case flag "given tarball $tmp/damaged.tar.gz has sha256 $damaged_sha, expected $good_sha" \
  "$root/scripts/web-deps" --recast "$tmp/damaged.tar.gz"
run_case env "given tarball $tmp/damaged.tar.gz has sha256 $damaged_sha, expected $good_sha" \
  LINEHOLD_RECAST_TARBALL="$tmp/damaged.tar.gz" "$root/scripts/web-deps"
run_case missing "given tarball $tmp/absent.tar.gz does not exist" \
  "$root/scripts/web-deps" --recast="$tmp/absent.tar.gz"

[ "$failed" -eq 0 ] && echo "web-deps scripts: all checks passed"
exit "$failed"
