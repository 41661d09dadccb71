#!/usr/bin/env bash
# Enables the checkout's commit hooks (scripts/hooks: the commit-subject length) when the tree is a
# git checkout; a tree without git, such as an unpacked archive, is left as it is.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
if command -v git >/dev/null && git -C "$root" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git -C "$root" config core.hooksPath scripts/hooks
fi
