#!/bin/sh
# Starts BeamDesk from an application folder of the user's own.
#
# The program keeps everything beside its executable: settings (config.ini),
# logs, documents, pen files, material thumbnails. The installed folder
# (../lib/beamdesk from here) belongs to root, so each user runs a copy of it
# under $XDG_DATA_HOME/beamdesk (by default ~/.local/share/beamdesk), brought
# up to date from the installed one at every start: a shipped file replaces
# the user's copy only when it is newer, and what the program wrote itself
# (config.ini, log/, jobs/, ...) is never touched. The executable is copied,
# not linked: the program finds its folder from the executable's real path,
# which a link would lead back to the installed folder.
set -eu

here=$(dirname "$(readlink -f "$0")")
shipped="$here/../lib/beamdesk"
if [ ! -x "$shipped/beamdesk" ]; then
  echo "beamdesk: no application folder at $shipped" >&2
  exit 1
fi
folder="${XDG_DATA_HOME:-$HOME/.local/share}/beamdesk"
mkdir -p "$folder"

# The executable first, compared byte for byte so a downgrade is taken too,
# and renamed into place so a copy still running keeps its own file.
if ! cmp -s "$shipped/beamdesk" "$folder/beamdesk"; then
  cp --preserve=timestamps "$shipped/beamdesk" "$folder/.beamdesk.new"
  mv -f "$folder/.beamdesk.new" "$folder/beamdesk"
fi
# Then the rest: translations, materials, and the folders the program writes into.
cp -R -u --preserve=timestamps "$shipped/." "$folder/"

exec "$folder/beamdesk" "$@"
