#!/usr/bin/env bash
# Installs the web page's audit tools (Lighthouse, axe-core) from the npm registry at the
# versions of the lock file beside this script, into DIR/node_modules; again only when the
# lock file has changed.
#   install_audit_tools.sh DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$1"
cd "$1"
if cmp -s "$here/package-lock.json" installed-lock.json && [ -d node_modules ]; then
  exit 0
fi
cp "$here/package.json" "$here/package-lock.json" .
npm ci --no-audit --no-fund --loglevel=error
cp package-lock.json installed-lock.json
