#!/usr/bin/env bash
# Runs a kestrelix-run script on a temporary copy of the bundled file-system image, from the script's
# own directory (its expect-shot paths are relative to it), so that nothing the run writes (settings
# saved at a power-off) reaches the repository. The copy is removed afterwards, whatever the outcome.
# usage: run_script.sh KESTRELIX_RUN SOURCE_DIR SCRIPT
set -euo pipefail
runner=$1
src=$(cd "$2" && pwd)
script=$3
case $runner in */*) runner=$(cd "$(dirname "$runner")" && pwd)/$(basename "$runner") ;; esac
top=$(mktemp -d "${TMPDIR:-/tmp}/kxscript.XXXXXX")
trap 'rm -rf "$top"' EXIT
cp -R "$src/filesystem" "$top/"
cd "$(dirname "$script")"
status=0
"$runner" --root "$top" "$(basename "$script")" || status=$?
exit $status
