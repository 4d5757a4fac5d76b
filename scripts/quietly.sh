#!/usr/bin/env bash
# quietly.sh WHAT COMMAND...: says WHAT in one line and runs COMMAND with
# its output kept aside, shown only when it fails.
set -uo pipefail
what=$1
shift
echo "$what"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! "$@" > "$log" 2>&1; then
  cat "$log" >&2
  exit 1
fi
