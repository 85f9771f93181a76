#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test through CTest:
# unit and window tests on the embedded engine, the server-backed tests
# against a Firebird server started here on 127.0.0.1, and a short run of
# every fuzzer.
set -euo pipefail
root="$(cd "$(dirname "$0")" && pwd)"
cd "$root"

scripts/install-deps

build="${EXPEDORA_BUILD_DIR:-build}"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DEXPEDORA_WERROR=ON
cmake --build "$build"

# --- Firebird server on loopback for the server-backed tests ----------------
fb_server="$root/scripts/firebird-server"
fb_server_summary="Server-backed tests: SKIPPED (the Firebird server could not start, see above)"
fb_server_was_running=false
"$fb_server" status >/dev/null 2>&1 && fb_server_was_running=true
if "$fb_server" start; then
  eval "$("$fb_server" env)"
  fb_server_summary="Server-backed tests: RAN against the Firebird server on 127.0.0.1:3050"
fi
finish_fb_server() {
  $fb_server_was_running || "$fb_server" stop >/dev/null 2>&1 || true
  echo "$fb_server_summary"
}
# --- Redmine ticket server on loopback for the ticket windows' tests ----------
rm_server="$root/scripts/redmine-server"
rm_server_summary="Ticket-server tests: SKIPPED (the Redmine server could not start, see above)"
rm_server_started=false
if "$rm_server" status >/dev/null 2>&1; then
  eval "$("$rm_server" env)"
  rm_server_summary="Ticket-server tests: RAN against the Redmine server already running"
elif "$rm_server" start; then
  rm_server_started=true
  eval "$("$rm_server" env)"
  rm_server_summary="Ticket-server tests: RAN against a Redmine server on 127.0.0.1"
fi
finish_servers() {
  $rm_server_started && { "$rm_server" stop >/dev/null 2>&1 || true; }
  echo "$rm_server_summary"
  finish_fb_server
}
trap finish_servers EXIT
# ----------------------------------------------------------------------------

export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$build" --output-on-failure --timeout 900

# A bounded smoke run of every fuzzer over its seed corpus (tests/fuzz).
scripts/run-fuzzers "${EXPEDORA_FUZZ_SECONDS:-3}"
