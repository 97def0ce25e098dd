#!/usr/bin/env bash
# Builds everything (installing what is missing) and runs the tests, then the sanitizer pass over
# the suites that matter most (scripts/sanitize.sh) and a short run of every fuzz target
# (scripts/fuzz.sh, FUZZ_SECONDS each, 25 by default).
set -euo pipefail
cd "$(dirname "$0")/.."
start=$SECONDS
scripts/setup.sh
ctest --test-dir build --output-on-failure -j2 --timeout 600
echo "test.sh: tests done after $((SECONDS - start)) s"
scripts/sanitize.sh
echo "test.sh: sanitizer pass done after $((SECONDS - start)) s"
scripts/fuzz.sh "${FUZZ_SECONDS:-25}"
echo "test.sh: fuzzing done after $((SECONDS - start)) s"
