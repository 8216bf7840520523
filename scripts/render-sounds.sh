#!/usr/bin/env bash
# Renders the game's sound clips into content/sounds/ with sox (Debian's `sox` package): each
# clip is a few synthesised tones or a burst of noise, shaped by envelopes and filters.
# A developer tool: the WAVs it writes are committed, so neither the build nor CI runs it.
# Every clip is mono, 16-bit, 22,050 Hz, and kept short and soft (no shrill highs).
set -euo pipefail
cd "$(dirname "$0")/.."
command -v sox >/dev/null || { echo "render-sounds: needs sox (apt-get install sox)" >&2; exit 1; }

out=content/sounds
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$out"
fmt=(-r 22050 -c 1 -b 16)
# Without dither: the tones are clean already, and its noise would only make them bigger
# once compressed.
sox() { command sox -D "$@"; }

# tone FILE SECONDS WAVE FREQ GAIN_DB [effects...]: one shaped tone into the scratch folder.
tone() {
    local file=$1 len=$2 wave=$3 freq=$4 gain=$5
    shift 5
    sox -n "${fmt[@]}" "$tmp/$file" synth "$len" "$wave" "$freq" gain "$gain" "$@"
}
# finish NAME PEAK_DB INPUTS...: joins the inputs end to end, brings the peak to PEAK_DB.
finish() {
    local name=$1 peak=$2
    shift 2
    sox "$@" "${fmt[@]}" "$out/$name.wav" gain -n "$peak"
}
# mixdown NAME PEAK_DB INPUTS...: plays the inputs together instead.
mixdown() {
    local name=$1 peak=$2
    shift 2
    sox -m "$@" "${fmt[@]}" "$out/$name.wav" gain -n "$peak"
}

# pickup: a two-note chime going up a fifth (A5, E6), plucked and softened, 0.3 s.
tone p1.wav 0.09 pluck 880 -6 lowpass 3500 fade 0.004 0.09 0.05
tone p2.wav 0.22 pluck 1318.5 -6 lowpass 4000 fade 0.004 0.22 0.2
finish pickup -6 "$tmp/p1.wav" "$tmp/p2.wav"

# spike: a dull thud: a sine falling from 140 to 40 Hz under a short burst of low noise.
tone s1.wav 0.28 sine 140-40 -2 fade 0 0.28 0.22
tone s2.wav 0.12 brownnoise 0 -6 lowpass 500 fade 0 0.12 0.1
sox "$tmp/s2.wav" "$tmp/s2p.wav" pad 0 0.16
mixdown spike -4 "$tmp/s1.wav" "$tmp/s2p.wav"

# energy: a zap: a saw sweep rising from 220 to 880 Hz, warbling, filtered soft, 0.3 s.
tone energy.wav 0.3 sawtooth 220-880 -8 lowpass 1800 tremolo 24 50 fade 0.01 0.3 0.12
finish energy -7 "$tmp/energy.wav"

# zone: a bell: 660 Hz with its octave and a quiet twelfth, ringing out over 0.6 s. The
# game raises its pitch with each rise of the multiplier.
tone z1.wav 0.6 sine 660 -3 fade 0 0.6 0.55
tone z2.wav 0.45 sine 1320 -12 fade 0 0.45 0.4
tone z3.wav 0.3 sine 1980 -20 fade 0 0.3 0.28
mixdown zone -6 "$tmp/z1.wav" "$tmp/z2.wav" "$tmp/z3.wav"

# win: a rising major arpeggio, C5 E5 G5 and a held C6, plucked and softened, 0.9 s.
tone w1.wav 0.12 pluck 523.25 -4 lowpass 3000 fade 0.004 0.12 0.04
tone w2.wav 0.12 pluck 659.25 -4 lowpass 3000 fade 0.004 0.12 0.04
tone w3.wav 0.12 pluck 783.99 -4 lowpass 3000 fade 0.004 0.12 0.04
tone w4.wav 0.55 pluck 1046.5 -4 lowpass 3500 fade 0.004 0.55 0.45
tone w5.wav 0.55 sine 523.25 -14 fade 0.05 0.55 0.45
sox "$tmp/w1.wav" "$tmp/w2.wav" "$tmp/w3.wav" "$tmp/w4.wav" "$tmp/wa.wav"
sox "$tmp/w5.wav" "$tmp/wb.wav" pad 0.36 0
mixdown win -5 "$tmp/wa.wav" "$tmp/wb.wav"

# lose: a falling sting, G4 F#4 F4 then a long E4, soft triangles, 1 s.
tone l1.wav 0.16 triangle 392 -4 lowpass 1500 fade 0.01 0.16 0.05
tone l2.wav 0.16 triangle 369.99 -4 lowpass 1500 fade 0.01 0.16 0.05
tone l3.wav 0.16 triangle 349.23 -4 lowpass 1500 fade 0.01 0.16 0.05
tone l4.wav 0.55 triangle 329.63 -4 lowpass 1200 tremolo 5 30 fade 0.01 0.55 0.4
finish lose -6 "$tmp/l1.wav" "$tmp/l2.wav" "$tmp/l3.wav" "$tmp/l4.wav"

# tap: a short soft click for buttons and the tap that starts a level, 0.06 s.
tone tap.wav 0.06 sine 740 -2 fade 0.003 0.06 0.05
finish tap -9 "$tmp/tap.wav"

# music: a soft loop of four chords (Am F C G), a sine pad under a plucked arpeggio, 1.2 s
# each, 4.8 s in all; it starts and ends quiet, so the loop joins without a click.
chord=0
for notes in "220 261.63 329.63" "174.61 220 261.63" "130.81 196 261.63" "196 246.94 293.66"; do
    read -r a b c <<<"$notes"
    for n in a b c; do
        tone "m$chord-pad-$n.wav" 1.2 sine "${!n}" -10 fade 0.15 1.2 0.35
    done
    sox -m "$tmp/m$chord-pad-a.wav" "$tmp/m$chord-pad-b.wav" "$tmp/m$chord-pad-c.wav" \
        "$tmp/m$chord-pad.wav"
    up() { awk -v f="$1" 'BEGIN { printf "%.2f", f * 2 }'; }  # an octave above
    tone "m$chord-1.wav" 0.3 pluck "$(up "$a")" -8 lowpass 2000 fade 0.004 0.3 0.25
    tone "m$chord-2.wav" 0.3 pluck "$(up "$b")" -8 lowpass 2000 fade 0.004 0.3 0.25
    tone "m$chord-3.wav" 0.3 pluck "$(up "$c")" -8 lowpass 2000 fade 0.004 0.3 0.25
    tone "m$chord-4.wav" 0.3 pluck "$(up "$b")" -10 lowpass 2000 fade 0.004 0.3 0.25
    sox "$tmp/m$chord-1.wav" "$tmp/m$chord-2.wav" "$tmp/m$chord-3.wav" "$tmp/m$chord-4.wav" \
        "$tmp/m$chord-arp.wav"
    sox -m "$tmp/m$chord-pad.wav" "$tmp/m$chord-arp.wav" "$tmp/m$chord.wav"
    chord=$((chord + 1))
done
finish music -12 "$tmp/m0.wav" "$tmp/m1.wav" "$tmp/m2.wav" "$tmp/m3.wav"

for f in "$out"/*.wav; do
    printf '%-28s %6.2f s\n' "$f" "$(soxi -D "$f")"
done
printf 'all clips, gzip-compressed: %s bytes\n' "$(cat "$out"/*.wav | gzip -9 | wc -c)"
