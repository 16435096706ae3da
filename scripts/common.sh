# Shared settings of the project's scripts (sourced, not run).
REPO_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# Built dependencies and the prepared Wine prefix live outside the repository.
DEPS_ROOT=${CORVANA_DEPS:-${XDG_CACHE_HOME:-$HOME/.cache}/corvana-setup-deps}
BUILD_DIR=${CORVANA_BUILD:-$REPO_ROOT/build}
