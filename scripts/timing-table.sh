#!/usr/bin/env bash
# Runs cases of the table of timing faults drawn on demand, beyond the suite's fixed ones, each
# against the ffmpeg program's conversion as its floor (tests/support/timing_verdict.h):
#
#     bash scripts/timing-table.sh [--cases N] [--seed S] [--jobs J] [--only conversion|preview]
#
# Builds the table programs in build/plain, draws N cases (200) from seed S (random unless given),
# runs each program's cases split across J processes (4), keeps every process's output in a
# folder it names, and prints one summary. Exits non-zero when a case fails where the ffmpeg
# program passes, or a process fails otherwise.
set -euo pipefail

usage() {
    echo "usage: $0 [--cases N] [--seed S] [--jobs J] [--only conversion|preview]"
}
cases=200
seed=""
jobs=4
only=""
while (($#)); do
    case "$1" in
        --cases) cases=${2:-} ;;
        --seed) seed=${2:-} ;;
        --jobs) jobs=${2:-} ;;
        --only) only=${2:-} ;;
        -h|--help) usage; exit 0 ;;
        *) usage >&2; exit 2 ;;
    esac
    shift 2 || { usage >&2; exit 2; }
done
# Seeds past the fixed cases' and within an int, which the tests read them into.
seed=${seed:-$(shuf -i 10000-2000000000 -n 1)}
for number in "$cases" "$seed" "$jobs"; do
    [[ $number =~ ^[0-9]+$ ]] || { usage >&2; exit 2; }
done
((cases > 0 && jobs > 0 && seed + cases <= 2147483647)) || { usage >&2; exit 2; }
case "$only" in
    conversion) tables=(conversion) ;;
    preview) tables=(preview) ;;
    "") tables=(conversion preview) ;;
    *) usage >&2; exit 2 ;;
esac
declare -A programs=([conversion]=tests/engine/transcoder_timing_table_tests
                     [preview]=tests/externals/media_timing_table_tests)

echo "timing table: $cases cases from seed $seed"
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/plain"
out="$build/timing-table/$(date +%Y%m%d-%H%M%S)-s$seed"
mkdir -p "$out"
echo "output in $out"
targets=()
for table in "${tables[@]}"; do targets+=("$(basename "${programs[$table]}")"); done
if ! bash "$root/scripts/build.sh" plain "${targets[@]}" >"$out/build.log" 2>&1; then
    tail -n 30 "$out/build.log" >&2
    exit 1
fi

# What ctest gives the programs: a home in the build tree, Qt offscreen.
home="$build/test-home"
export HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data"
export XDG_CACHE_HOME="$home/cache" QT_QPA_PLATFORM=offscreen

# The drawn cases only: every case but the fixed ones, which a program lists when none are drawn.
declare -A filters
for table in "${tables[@]}"; do
    fixed=$(REELSMITH_TIMING_CASES=0 "$build/${programs[$table]}" --gtest_list_tests \
        --gtest_filter='Cases/*' 2>>"$out/list.log" | awk '/^[^ ]/ { suite = $1 } /^  / { print suite $1 }' |
        paste -sd:)
    filters[$table]="Cases/*-$fixed"
done
export REELSMITH_TIMING_FIRST_SEED=$seed REELSMITH_TIMING_CASES=$cases GTEST_TOTAL_SHARDS=$jobs

# The tables one after the other, so that the second finds the ffmpeg program's outputs cached.
broken=()
for table in "${tables[@]}"; do
    pids=()
    for ((shard = 0; shard < jobs; ++shard)); do
        GTEST_SHARD_INDEX=$shard "$build/${programs[$table]}" --gtest_brief=1 \
            --gtest_filter="${filters[$table]}" >"$out/$table-$shard.log" 2>&1 &
        pids+=($!)
    done
    for ((shard = 0; shard < jobs; ++shard)); do
        wait "${pids[$shard]}" || broken+=("$table-$shard")
    done
done

# The summary: the counts added up, the cases both fail listed under each of their faults.
gate=0
echo
echo "timing table: $cases cases from seed $seed (output in $out)"
for table in "${tables[@]}"; do
    read -r run ours floor oursOnly both < <(cat "$out/$table"-*.log |
        sed -n 's/^timing-table counts: run \([0-9]*\), ours \([0-9]*\), ffmpeg \([0-9]*\), ours-only \([0-9]*\), both \([0-9]*\)$/\1 \2 \3 \4 \5/p' |
        awk '{ for (i = 1; i <= 5; ++i) sum[i] += $i }
             END { print sum[1] + 0, sum[2] + 0, sum[3] + 0, sum[4] + 0, sum[5] + 0 }')
    gate=$((gate + oursOnly))
    echo "$table: $run cases run; failed by us $ours, by the ffmpeg program $floor," \
         "by us where the ffmpeg program passes $oursOnly, by both $both"
done
for table in "${tables[@]}"; do
    lines=$(cat "$out/$table"-*.log | sed -n 's/^timing-table both: //p')
    [[ -n $lines ]] || continue
    echo
    echo "$table: cases both fail, by fault kind (name | faults | ours | ffmpeg | case):"
    awk -F' [|] ' '{ n = split($2, kinds, ","); for (i = 1; i <= n; ++i) print kinds[i] "\t" $0 }' \
        <<<"$lines" | sort -t$'\t' -k1,1 -k2 |
        awk -F'\t' '$1 != kind { kind = $1; print "  " kind ":" } { print "    " $2 }'
done
for table in "${tables[@]}"; do
    lines=$(cat "$out/$table"-*.log | sed -n 's/^timing-table ours-only: //p')
    [[ -n $lines ]] || continue
    echo
    echo "$table: cases we fail where the ffmpeg program passes:"
    sed 's/^/    /' <<<"$lines"
done
if ((${#broken[@]} > 0)); then
    echo
    echo "processes that failed: ${broken[*]} (their logs are in $out)"
fi
((gate == 0 && ${#broken[@]} == 0))
