# Runs the installer given as the arguments for the user the task runs as, and prints its JSON
# report. The report is written into a folder made for this run alone (new, the user's, 0700)
# and removed with it: a name anyone could guess, in a folder anyone can write, may be taken
# first by another account, and what that account put there would be read as this run's
# outcome. Only a regular file of the user's own is read. With OVANI_REPORT_COPY set, that path
# gets a copy of the report read. The installer's transcript goes to stderr. Status: 0 with the
# report printed, 65 when the installer wrote none (its exit code said on stderr), 70 when no
# folder could be made.
folder=$(mktemp -d "${TMPDIR:-/tmp}/ovani-setup-XXXXXXXX") || exit 70
trap 'rm -rf "$folder"' EXIT
report=$folder/report.json
ARVOS_REPORT=$report "$@" >&2
status=$?
if [ -L "$report" ] || [ ! -f "$report" ] || [ ! -O "$report" ]; then
  echo "the installer wrote no report (exit code $status)" >&2
  exit 65
fi
# The copy is made under a new name of mktemp's beside it and moved over the path: a name
# fixed in advance could be taken first, in a folder others can write, by a link to a file of
# the user's, which the copy would then overwrite.
if [ -n "${OVANI_REPORT_COPY:-}" ]; then
  copy=$(mktemp "$OVANI_REPORT_COPY.XXXXXXXX") && cat "$report" > "$copy" && mv -f "$copy" "$OVANI_REPORT_COPY" \
    || { echo "the report could not be kept in $OVANI_REPORT_COPY" >&2; rm -f "${copy:-}"; }
fi
cat "$report"
