#!/usr/bin/env bash
# Checks that every #include "..." under src/ points to the file's own layer or one below it,
# as scripts/layers.txt orders them, that windows/trade_ledgers includes neither ledger page's
# folder, and that the README prints that table. Prints each offending file and line and exits
# 1; prints one line and exits 0 when all is well.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
table="$root/scripts/layers.txt"
cd "$root"

status=0

# The README shows the table between these two lines, each table line indented by four spaces.
readme_copy=$(awk '/^<!-- layers.txt -->$/ {inside = 1; next} /^<!-- end of layers.txt -->$/ {inside = 0} inside' README.md |
              sed -e '/^$/d' -e 's/^    //')
table_lines=$(grep -v -e '^#' -e '^[[:space:]]*$' "$table")
if [[ "$readme_copy" != "$table_lines" ]]; then
  echo "README.md: the layer table in \"Layout of the source\" differs from scripts/layers.txt"
  status=1
fi

# Every quoted include under src/ as "file:line:target".
includes=$(grep -rnE --include='*.h' --include='*.cpp' '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' src |
           sed -E 's/^([^:]*):([0-9]+):.*"([^"]*)".*/\1:\2:\3/' || true)

if ! awk -v table="$table" '
  BEGIN {
    n = 0
    while ((getline line < table) > 0) {
      if (line ~ /^[[:space:]]*#/ || line ~ /^[[:space:]]*$/) continue
      split(line, word, /[[:space:]]+/)
      if (word[1] == "uses") {
        for (i = 3; i in word; i++) if (word[i] != "") uses[word[2] " " word[i]] = 1
        continue
      }
      name = word[1]
      sub(/\/<area>$/, "", name)
      rank[name] = n++
    }
  }
  # The layer of a path relative to src/: its first folder; for services, "services/<area>".
  function layer(path,    part, count) {
    count = split(path, part, "/")
    if (count < 2 || !(part[1] in rank)) return ""
    if (part[1] == "services") return count > 2 ? "services/" part[2] : ""
    return part[1]
  }
  function level(name) { return rank[name ~ /^services\// ? "services" : name] }
  {
    split($0, field, ":")
    file = field[1]; line = field[2]; target = field[3]
    from_path = substr(file, 5)
    from = layer(from_path)
    if (from == "") next            # main.cpp: the program itself, above every layer
    to = layer(target)
    where = file ":" line ": "
    if (to == "") {
      print where "includes \"" target "\", which lies in no layer folder of scripts/layers.txt"
      bad = 1
    } else if (level(to) > level(from)) {
      print where from " includes \"" target "\" of " to ", a layer above it"
      bad = 1
    } else if (to != from && level(to) == level(from) && !((from " " to) in uses)) {
      print where from " includes \"" target "\" of " to ", which scripts/layers.txt does not let it use"
      bad = 1
    }
  }
  END { exit bad }
' <<< "$includes"; then
  status=1
fi

# The shared ledger widgets stand under both ledger pages, so they include neither page's folder.
shared_ledger_includes=$(grep -rnE --include='*.h' --include='*.cpp' \
                         '^[[:space:]]*#[[:space:]]*include[[:space:]]*"windows/(sales|purchase)_ledger/' \
                         src/windows/trade_ledgers || true)
if [[ -n "$shared_ledger_includes" ]]; then
  while IFS= read -r hit; do
    echo "${hit%%:#*}: windows/trade_ledgers includes a ledger page's folder; move the shared piece to windows/trade_ledgers"
  done <<< "$shared_ledger_includes"
  status=1
fi

if [[ $status -eq 0 ]]; then
  echo "Layers: every include under src/ follows scripts/layers.txt"
else
  echo "Layers: fix the includes above or the table in scripts/layers.txt"
fi
exit $status
