#!/usr/bin/env bash
# Runs every fuzz target for SECONDS (default 600) each, in parallel, then merges into the saved
# corpora only the inputs that reach new code.
# Findings land in tests/fuzzing/artifacts/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DSORANIX_BUILD_TESTS=ON -DSORANIX_CORE_ONLY=ON -DSORANIX_SANITIZE=ON -DSORANIX_FUZZ=ON >/dev/null
ninja -C build-fuzz fuzz_split_fields fuzz_comma_text fuzz_conversion_data fuzz_rewrite
mkdir -p tests/fuzzing/artifacts
pids=()
works=()
for target in fuzz_split_fields fuzz_comma_text fuzz_conversion_data fuzz_rewrite; do
  work=$(mktemp -d)
  works+=("$work")
  build-fuzz/bin/$target -max_total_time="$seconds" -max_len=512 \
    -artifact_prefix=tests/fuzzing/artifacts/$target- "$work" tests/fuzzing/corpus/$target \
    > "build-fuzz/$target.log" 2>&1 &
  pids+=($!)
done
status=0
for pid in "${pids[@]}"; do wait "$pid" || status=1; done
i=0
for target in fuzz_split_fields fuzz_comma_text fuzz_conversion_data fuzz_rewrite; do
  build-fuzz/bin/$target -merge=1 tests/fuzzing/corpus/$target "${works[$i]}" >/dev/null 2>&1
  rm -rf "${works[$i]}"
  i=$((i + 1))
  echo "$target: $(grep -E '^(#[0-9]+.*DONE|Done [0-9]+ runs)' "build-fuzz/$target.log" | tail -n 1)"
done
exit $status
