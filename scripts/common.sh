# Shared by the run and test scripts: where the builds go and how they are configured.
FELVARO_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
FELVARO_JOBS=$(nproc 2>/dev/null || echo 2)

# felvaro_build <build dir> [cmake options...]
felvaro_build() {
  local dir=$1; shift
  cmake -S "$FELVARO_ROOT" -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" --parallel "$FELVARO_JOBS"
}
