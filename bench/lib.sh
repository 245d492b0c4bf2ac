# Pieces the benchmark scripts share; sourced, after `root` and `build` are set.

# Configures the Release build folder when new and builds the given targets.
bench_build() {
  if [ ! -f "$build/build.ninja" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  fi
  cmake --build "$build" --target "$@" >/dev/null
}

# rsync is often missing on a fresh machine: install it, or say its line is left out.
bench_need_rsync() {
  command -v rsync >/dev/null && return
  local sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo -n)
  echo "Instalando rsync para a comparação de pastas..."
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends rsync >/dev/null 2>&1 ||
    echo "rsync não pôde ser instalado; a comparação com ele fica de fora."
}

. "$root/tests/support/xvfb.sh"

# Makes the work folder `work` (removed at exit) and, without $DISPLAY, an
# Xvfb of its own, stopped at exit.
bench_workspace() {  # prefix
  work="$(mktemp -d "/tmp/$1-XXXXXX")"
  trap 'rm -rf "$work"' EXIT
  [ -n "${DISPLAY:-}" ] && return
  xvfb_start || exit 1
  export DISPLAY="$xvfb_display" XAUTHORITY="$xvfb_auth"
}

# "shown ended": milliseconds from the start of the command to the moment its
# "presented" line arrives (the frame asked for by MIRAVEL_EXIT_AFTER is on
# screen) and to its end. A fresh settings folder each time, so that every run
# starts alike.
bench_presented_ms() {  # first-frame|result, command...
  local when="$1"; shift
  rm -rf "$work/cfg"
  local start=$EPOCHREALTIME
  MIRAVEL_CONFIG_DIR="$work/cfg" MIRAVEL_EXIT_AFTER="$when" "$@" 2>"$work/err" | {
    IFS= read -r line || line=""
    shown=$EPOCHREALTIME
    cat >/dev/null
    ended=$EPOCHREALTIME
    if [ "$line" != presented ]; then
      echo "falhou: $* ($(cat "$work/err"))" >&2
      exit 1
    fi
    awk -v a="$start" -v b="$shown" -v c="$ended" 'BEGIN { printf "%.2f %.2f\n", (b - a) * 1000, (c - a) * 1000 }'
  }
}

# The median of the numbers on standard input, one a line.
bench_median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
