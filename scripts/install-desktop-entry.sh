#!/usr/bin/env bash
# Installs kestrix's desktop entry for the current user and makes it the handler of the
# program's URL scheme, with the desktop's own tools: the entry from resources/kestrix.desktop
# goes to $XDG_DATA_HOME/applications (default ~/.local/share/applications), its Exec line naming
# the given program and arguments; update-desktop-database indexes it, and xdg-mime makes it the
# default for each scheme of its MimeType line (kskestrix, and the scheme the social network's
# login returns through), so that opening such a URL starts `PROGRAM ARGUMENT... URL` (which hands
# the URL to the program already running for the same home). Safe to run again.
#   scripts/install-desktop-entry.sh PROGRAM [ARGUMENT...]
set -euo pipefail
cd "$(dirname "$0")/.."

if [ $# -lt 1 ]; then
    echo "usage: $0 PROGRAM [ARGUMENT...]" >&2
    exit 2
fi
program=$(realpath "$1")
shift
if [ ! -x "$program" ] || [ -d "$program" ]; then
    echo "$0: $program is not a program" >&2
    exit 2
fi

# One argument as an Exec line holds it: in double quotes, with ", `, $ and \ escaped, when it
# has a character the line reserves; then, as in every value of the file, \ doubled and % as %%.
exec_argument() {
    local argument=$1
    local reserved='[[:space:]"'"'"'\\><~|&;$*?#()`]'
    if [[ $argument =~ $reserved ]]; then
        argument=${argument//\\/\\\\}
        argument=${argument//\"/\\\"}
        argument=${argument//\`/\\\`}
        argument=${argument//\$/\\\$}
        argument="\"$argument\""
    fi
    argument=${argument//\\/\\\\}
    printf '%s' "${argument//%/%%}"
}

exec_line=$(exec_argument "$program")
for argument in "$@"; do
    exec_line+=" $(exec_argument "$argument")"
done
exec_line+=" %u"

applications=${XDG_DATA_HOME:-$HOME/.local/share}/applications
mkdir -p "$applications"
entry=$applications/kestrix.desktop
staged=$(mktemp --suffix=.desktop "$applications/.kestrix-XXXXXX")
trap 'rm -f "$staged"' EXIT
while IFS= read -r line; do
    if [[ $line == Exec=* ]]; then
        printf 'Exec=%s\n' "$exec_line"
    else
        printf '%s\n' "$line"
    fi
done <resources/kestrix.desktop >"$staged"
desktop-file-validate "$staged"
chmod 0644 "$staged"
mv "$staged" "$entry"

update-desktop-database "$applications"
mime_types=$(sed -n 's/^MimeType=//p' resources/kestrix.desktop)
for type in ${mime_types//;/ }; do
    xdg-mime default kestrix.desktop "$type"
done
echo "installed $entry: kskestrix URLs and the social network's login returns start $exec_line"
