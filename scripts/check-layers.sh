#!/usr/bin/env bash
# The layers below the windows must build without Qt: they see the toolkit only through platform/.
set -euo pipefail
cd "$(dirname "$0")/.."
hits=$(grep -rnE '#\s*include\s*[<"]Q[A-Za-z]*(/|>|")|#\s*include\s*[<"]qt' numerics engine gif render3d mainwin/files animation/core \
         platform --include='*.h' --include='*.cpp' 2>/dev/null | grep -v '^platform/qt/' || true)
if [ -n "$hits" ]; then
  echo "Qt headers included below the GUI layers:"
  echo "$hits"
  exit 1
fi
echo "layers: no Qt include below the GUI layers"
