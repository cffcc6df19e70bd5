# Sourced, from the repository's top folder, by every script that runs Node.js or
# npm: puts the project's own Node.js and npm (tools/, installed by
# scripts/ensure-node.sh when the machine's Node.js is missing or too old) ahead
# of the machine's on PATH, so every script and what it starts runs the same one.
corvane_tools=${CORVANE_TOOLS_DIR:-$PWD/tools}
for corvane_bin in "$corvane_tools/node/node_modules/.bin" "$corvane_tools/npm/node_modules/.bin"; do
  if [ -d "$corvane_bin" ]; then
    case ":$PATH:" in
      *":$corvane_bin:"*) ;;
      *) PATH=$corvane_bin:$PATH ;;
    esac
  fi
done
unset corvane_bin
export PATH
