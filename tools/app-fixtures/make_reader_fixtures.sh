#!/usr/bin/env bash
# Regenerates the mp3 and wma fixtures of the application's reader tests
# (tests/app/data/) with the ffmpeg command-line tool. The source is exactly
# 100000 frames of two enveloped chirps, one per channel: a chirp has no short
# period, so a cross-correlation against the formula has a single peak. The
# tests recompute the same formula (tests/app/ffmpeg/ReaderFixtures.h) as their
# oracle; change both together.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
out="$root/tests/app/data"
mkdir -p "$out"

# n is the frame number: the formula gives the same samples at any rate. No
# commas: the filter graph would split on them.
left='0.45*sin(PI*n/100000)*sin(PI*n/100000)*sin(2*PI*(0.004*n+4.3e-7*n*n))'
right='0.45*sin(PI*n/100000)*sin(2*PI*(0.06*n-2.6e-7*n*n))'

source() { # rate, expressions
    echo "aevalsrc=exprs=$2:sample_rate=$1,atrim=end_sample=100000"
}

encode() { # output, rate, expressions, encoder options...
    local file="$1" rate="$2" exprs="$3"
    shift 3
    ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i "$(source "$rate" "$exprs")" \
        -map_metadata -1 -fflags +bitexact -flags:a +bitexact "$@" "$out/$file"
}

encode chirps-cbr128.mp3 44100 "$left|$right" -c:a libmp3lame -b:a 128k
encode chirps-vbr.mp3 44100 "$left|$right" -c:a libmp3lame -q:a 0
encode chirps-48k-mono.mp3 48000 "$left" -c:a libmp3lame -b:a 128k
# MPEG-2 (16, 22.05, 24 kHz) and MPEG-2.5 (8, 11.025, 12 kHz): 576-frame
# frames, so the encoder's delay spans two of them.
cbr=(8000 stereo 24k  11025 mono 24k  12000 stereo 32k  16000 mono 32k  22050 stereo 48k  24000 mono 48k)
for ((i = 0; i < ${#cbr[@]}; i += 3)); do
    rate=${cbr[i]} layout=${cbr[i + 1]} bitrate=${cbr[i + 2]}
    exprs="$left|$right"
    [[ $layout == mono ]] && exprs="$left"
    encode "chirps-$rate-cbr-$layout.mp3" "$rate" "$exprs" -c:a libmp3lame -b:a "$bitrate"
    # The VBR file has the other layout.
    other=mono exprs="$left"
    [[ $layout == mono ]] && other=stereo exprs="$left|$right"
    encode "chirps-$rate-vbr-$other.mp3" "$rate" "$exprs" -c:a libmp3lame -q:a 4
done
encode chirps-no-xing.mp3 44100 "$left|$right" -c:a libmp3lame -b:a 128k -write_xing 0
encode chirps-wmav2.wma 44100 "$left|$right" -c:a wmav2 -b:a 128k

# Headers and no audio, as the encoder writes them for no input: an ASF
# header without packets, an ID3v2 tag and an Info frame without frames.
for codec in wmav2:wma libmp3lame:mp3; do
    ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i anullsrc=r=44100:cl=mono -t 0 \
        -map_metadata -1 -fflags +bitexact -flags:a +bitexact -c:a "${codec%:*}" "$out/header-only.${codec#*:}"
done

# Damaged copies of three of them: bytes in the middle overwritten with 0xff
# (which reads as frame syncs), or taken out, away from frame boundaries. The
# decoder refuses frames there that the demuxer counts, so the demuxer's time
# stamps after them run ahead of the frames decoded.
damage() { # source, output, offset, bytes, overwrite|remove
    local from="$out/$1" to="$out/$2"
    if [[ $5 == overwrite ]]; then
        cp "$from" "$to"
        head -c "$4" /dev/zero | tr '\0' '\377' | dd of="$to" bs=1 seek="$3" conv=notrunc status=none
    else
        { head -c "$3" "$from" && tail -c +"$(($3 + $4 + 1))" "$from"; } >"$to"
    fi
}
for name in chirps-cbr128 chirps-8000-cbr-stereo chirps-22050-vbr-mono; do
    size=$(stat -c %s "$out/$name.mp3")
    damage "$name.mp3" "$name-overwritten.mp3" $((size / 3 + 101)) $((size / 20)) overwrite
    damage "$name.mp3" "$name-cut-out.mp3" $((size / 2 + 37)) $((size / 25)) remove
done

# The fuzzed-*.mp3 files beside them are not made here: a fuzzer made them,
# and they are kept as it left them.
ls -l "$out"
