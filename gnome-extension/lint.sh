#!/usr/bin/env bash
# Lints the extension with Debian's eslint: the GNOME 43/44 folder as legacy
# scripts, and the GNOME 45+ form as ES modules (the entry point of esm/, and
# bridge.js with the one export line the 45+ folder adds).
set -euo pipefail
# eslint 6 takes the paths it lints relative to where it runs.
cd "$(dirname "$0")"
# Debian's eslint finds its modules on Debian's Node.js module path; another
# Node.js build (a newer one installed beside it) needs to be told.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
lint=(eslint --no-eslintrc -c .eslintrc.json -f unix)
module=(--parser-options sourceType:module --rule 'strict: off')
"${lint[@]}" window-bridge@quillfen.org
"${lint[@]}" "${module[@]}" esm/extension.js
{ cat window-bridge@quillfen.org/bridge.js; echo 'export {WindowBridge};'; } |
  "${lint[@]}" "${module[@]}" --stdin --stdin-filename bridge.js
echo "eslint: clean"
