#!/usr/bin/env bash
# The layering check on small fixture trees (one fault each: it must fail and name the
# file, the line and the folder) and on the real tree (it must pass).
#   tests/scripts/check_layering_test.sh SOURCE_ROOT
set -uo pipefail
root=$(cd "${1:-$(dirname "$0")/../..}" && pwd)
check=$root/scripts/check_layering.py
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# A tree every case starts from: each folder including only what it may.
base_tree() {
  local tree=$1
  mkdir -p "$tree"/{codec,ais,link,config,sim,app/core,tools,tests/codec,tests/tools}
  printf '#pragma once\n' >"$tree/codec/decoder.h"
  printf '#include "ais/payload.h"\n\n#include "codec/decoder.h"\n' >"$tree/ais/payload.cpp"
  printf '#pragma once\n#include <string>\n' >"$tree/ais/payload.h"
  printf '#include "link/comm.h"\n' >"$tree/link/comm.cpp"
  printf '#pragma once\n' >"$tree/link/comm.h"
  printf '#include "config/commands.h"\n#include "link/comm.h"\n' >"$tree/config/commands.cpp"
  printf '#pragma once\n#include "codec/decoder.h"\n' >"$tree/config/commands.h"
  printf '#include "config/commands.h"\n' >"$tree/sim/receiver.cpp"
  printf '#include "app/core/ini_file.h"\n#include "config/commands.h"\n' >"$tree/app/core/ini_file.cpp"
  printf '#pragma once\n' >"$tree/app/core/ini_file.h"
  printf '#include "app/core/ini_file.h"\n#include "sim/receiver.h"\n#include <QtWidgets/QWidget>\n' \
    >"$tree/app/main_form.cpp"
  printf '#include "ais/payload.h"\n#include "json_writer.h"\n' >"$tree/tools/decode.cpp"
  printf '#include "codec/decoder.h"\n#include "tests/codec/builder.h"\n' \
    >"$tree/tests/codec/decoder_test.cpp"
  printf '#include "sim/receiver.h"\n#include "tools/decode.h"\n' \
    >"$tree/tests/tools/device_commands_test.cpp"
}

# case name | file to write | its content | expected text on standard error
cases=(
  'a lower folder includes a higher one|link/comm.cpp|#include <string>\n\n#include "config/commands.h"\n|link/comm.cpp:3: includes "config/commands.h" from config/, which link/ must not include'
  'the codec includes the AIS decoder|codec/decoder.cpp|#include "ais/payload.h"\n|codec/decoder.cpp:1: includes "ais/payload.h" from ais/, which codec/ must not include'
  'the window core includes the window|app/core/settings.cpp|#include "app/core/ini_file.h"\n#include "app/main_form.h"\n|app/core/settings.cpp:2: includes "app/main_form.h" from app/, which app/core/ must not include'
  'the command line includes the simulator|tools/main.cpp|#include "sim/host.h"\n|tools/main.cpp:1: includes "sim/host.h" from sim/, which tools/ must not include'
  'a test of the codec includes the link|tests/codec/intake_test.cpp|#include "link/comm.h"\n|tests/codec/intake_test.cpp:1: includes "link/comm.h" from link/, which tests/codec/ must not include'
  'an include climbs out of its folder|ais/targets.cpp|  #  include "../config/commands.h"\n|ais/targets.cpp:1: includes "../config/commands.h", which climbs out'
  'a folder without a row|gadgets/thing.cpp|#include "codec/decoder.h"\n|gadgets/: has sources but no row'
)

base_tree "$work/clean"
if ! out=$(python3 "$check" "$work/clean" 2>&1); then
  fail "the fixture without a fault: $out"
fi

n=0
for entry in "${cases[@]}"; do
  IFS='|' read -r name file content expected <<<"$entry"
  n=$((n + 1))
  tree=$work/case$n
  base_tree "$tree"
  mkdir -p "$(dirname "$tree/$file")"
  printf "$content" >"$tree/$file"
  out=$(python3 "$check" "$tree" 2>&1)
  rc=$?
  if [[ $rc -ne 1 ]]; then
    fail "$name: exit status $rc, expected 1 ($out)"
  elif [[ $out != *"$expected"* ]]; then
    fail "$name: expected '$expected' in: $out"
  elif [[ $(grep -c ': includes \|: has sources' <<<"$out") -ne 1 ]]; then
    fail "$name: expected exactly one fault in: $out"
  fi
done

if ! out=$(python3 "$check" "$root" 2>&1); then
  fail "the source tree: $out"
fi

echo "$((n + 2)) layering cases, $failures failed"
[[ $failures -eq 0 ]]
