# Helpers of the benchmark scripts (sourced).

# What the benchmarks need, installed and built (the default preset).
build_default() {
  bash scripts/install-deps.sh --test
  cmake --preset default >/dev/null
  cmake --build --preset default -j "$(nproc)" >/dev/null
}

# A sound bank of the given size: "Bank", destination 0 (the bank area, 0x80000), format
# "0033", the rest random.
make_bank() {
  { printf 'Bank\0\0\0\0'; head -c 138 /dev/zero; printf '0033'; head -c $(($2 - 150)) /dev/urandom; } >"$1"
}
# A firmware image of 1 KiB with the given version text ("V2.01"): "RD", the "TQFIRMWARE"
# signature at 22 and the version at 32 over the bytes 0, 1, 2, ..., and at 38 the word that
# makes the image's words (low byte first) sum to 0.
make_firmware() {
  local -a bytes
  local -A texts=([0]=RD [22]=TQFIRMWARE [32]=$2)
  local i offset text sum=0 escaped
  for ((i = 0; i < 1024; i++)); do bytes[i]=$((i & 0xFF)); done
  for offset in "${!texts[@]}"; do
    text=${texts[$offset]}
    for ((i = 0; i < ${#text}; i++)); do printf -v 'bytes[offset + i]' '%d' "'${text:i:1}"; done
  done
  bytes[38]=0 bytes[39]=0
  for ((i = 0; i < 1024; i += 2)); do sum=$((sum + bytes[i] + 256 * bytes[i + 1])); done
  sum=$(((0x10000 - sum % 0x10000) % 0x10000))
  bytes[38]=$((sum & 0xFF)) bytes[39]=$((sum >> 8))
  printf -v escaped '\\x%02x' "${bytes[@]}"
  printf '%b' "$escaped" >"$1"
}
# The value of key=value in a line.
field() { sed -n "s/.*\\b$1=\\([^ ]*\\).*/\\1/p" <<<"$2"; }
median() { printf '%s\n' "$@" | sort -g | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }
maximum() { printf '%s\n' "$@" | sort -g | tail -1; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.3f", a / b}'; }
now() { date +%s.%N; }
# The share of the wall time a process spent on the processor: user, system, wall seconds.
cpu_share() { awk -v u="$1" -v s="$2" -v w="$3" 'BEGIN {printf "%.3f", (u + s) / w}'; }
# A row of the turnaround table from a tonquill_turnaround line.
turnaround_row() {
  local line=$1
  echo "| $2 | $(field median_us "$line") us | $(field p99_us "$line") us | $(field max_us "$line") us |"
}
# Waits until the file has a line with the text in it, looking every 10 ms; false after the
# given seconds.
wait_for_line() {
  local deadline=$((SECONDS + $3))
  until grep -qF -- "$2" "$1" 2>/dev/null; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.01
  done
}
# Stops the process of the given id, if any.
stop_process() {
  [ -n "$1" ] && kill "$1" 2>/dev/null && wait "$1" 2>/dev/null
  return 0
}
# A JACK server of the script's own (dummy driver, 48 kHz, 128-frame periods), its log into the
# file given; every JACK client started after it talks to it. Its id lands in jack_pid.
# Synchronous (-S): the server waits for late clients instead of dropping their cycle's events,
# which on a busy machine loses a packet or an answer and ends the upload with a timeout.
start_jack() {
  export JACK_DEFAULT_SERVER="tonquill-bench-$$" JACK_NO_AUDIO_RESERVATION=1
  jackd -S -r -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 128 >"$1" 2>&1 &
  jack_pid=$!
  for _ in $(seq 50); do jack_lsp >/dev/null 2>&1 && break; sleep 0.1; done
}
