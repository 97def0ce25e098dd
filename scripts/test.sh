#!/usr/bin/env bash
# Builds everything (installing what is missing) and runs the tests.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
ctest --test-dir build --output-on-failure -j2 --timeout 600
