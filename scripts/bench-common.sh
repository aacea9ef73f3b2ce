# Helpers of the benchmark scripts (sourced).

# A sound bank of the given size: "Bank", destination 0 (the bank area, 0x80000), format
# "0033", the rest random.
make_bank() {
  { printf 'Bank\0\0\0\0'; head -c 138 /dev/zero; printf '0033'; head -c $(($2 - 150)) /dev/urandom; } >"$1"
}
# The value of key=value in a line.
field() { sed -n "s/.*\\b$1=\\([^ ]*\\).*/\\1/p" <<<"$2"; }
median() { printf '%s\n' "$@" | sort -g | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.3f", a / b}'; }
now() { date +%s.%N; }
# The share of the wall time a process spent on the processor: user, system, wall seconds.
cpu_share() { awk -v u="$1" -v s="$2" -v w="$3" 'BEGIN {printf "%.3f", (u + s) / w}'; }
# A row of the turnaround table from a tonquill_turnaround line.
turnaround_row() {
  local line=$1
  echo "| $2 | $(field median_us "$line") us | $(field p99_us "$line") us | $(field max_us "$line") us |"
}
