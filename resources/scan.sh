#!/bin/bash
# shellcheck source-path=SCRIPTDIR
# Quillmoor's disk scanner. Two runs:
#
#   scan.sh --walk-spec --home H
#       Prints what the program's disk walker should measure: one
#       "depth<TAB>path" line per folder and a few "#name value" directives.
#
#   scan.sh --out F --home H [--walked D]
#       Writes the scan report (JSON) to F. With --walked, sizes come from the
#       walker's result folder D when its "done" file shows it is complete;
#       otherwise the same folders are measured here with du and find.
#       Progress goes to standard error as "@progress N message" lines.
#
# The script only reads the disk, and only regular files: a named pipe or a
# device where a file is expected is skipped, never read. Its one write is
# the report: it works in a private scratch folder beside F, renames the
# finished report into place and removes the folder on exit.
#
# Its parts (scanner/) and its tables (catalogue.tsv, stores.tsv, desktop.tsv,
# evidence.tsv) lie beside it once links are resolved.
#
# Exit status: 0 on success, 2 for bad arguments, 1 when the report cannot be
# written, 3 when a part or a table of the scanner is missing or can't be read
# (the program then asks the user to reinstall it).
#
# This file holds the settings and the order of the phases; the phases
# themselves are in the parts in scanner/ beside it, sourced below
# (docs/scanner.md says what each part reads and writes).
#
# Sourced (not run), it only defines its functions, so each phase can be
# tried on its own.

set -u
set -o pipefail
export LC_ALL=C
umask 077
# Core tools from the system's own folders; the caller's PATH only to find
# the developer tools that are asked about what they hold.
TOOL_PATH=${PATH:-/usr/bin:/bin}
export PATH=/usr/bin:/bin:/usr/sbin:/sbin
# sort and bash keep temporary files in $TMPDIR: a relative, missing or
# read-only one would make them fail.
case ${TMPDIR-} in
/*) [ -d "$TMPDIR" ] && [ -w "$TMPDIR" ] && [ -x "$TMPDIR" ] || TMPDIR=/tmp ;;
*) TMPDIR=/tmp ;;
esac
export TMPDIR

SCANNER_VERSION="1.0"
SCHEMA="quillmoor-scan/1"
BIG_FILE_BYTES=100000000 # "over 100 MB", in the program's decimal units
DEEP_MIN_KB=1024         # deeper folders from 1 MiB on: smaller ones never reach a plan
HOME_DEPTH=4             # deep enough for ~/.var/app/ID/cache and ~/.cache/x/y/z
BIG_DIRS_MAX=50
# Where the system folders are looked for. Tests point it at a fake system
# tree; it is empty for the real one.
SYS=${QUILLMOOR_SCAN_SYSROOT:-}
SYS=${SYS%/}

fail() {
    printf 'scan.sh: %s\n' "$1" >&2
    exit "${2:-2}"
}

# --- the parts and the tables --------------------------------------------------

# The path this file was run or sourced by, as bash was given it.
SCANNER_FILE=${BASH_SOURCE[0]}
# One rule for the parts and the tables: they lie in the folder of this file
# once links are resolved, so the scanner reached through a link to it or to
# its folder finds them all. Only the path bash opened this file by counts (a
# relative one is where bash found it): never the working folder or a
# variable of the caller.
SCANNER_HOME=$(realpath -e -- "$SCANNER_FILE" 2>/dev/null) || fail "can't find the scanner's own folder" 3
SCANNER_HOME=${SCANNER_HOME%/*}
SCANNER_PARTS=$SCANNER_HOME/scanner
CATALOGUE_FILE=$SCANNER_HOME/catalogue.tsv
for part in scanner/paths.sh scanner/sizes.sh scanner/catalogue.sh scanner/apps.sh \
    scanner/library.sh scanner/stores.sh scanner/listing.sh scanner/places.sh scanner/report.sh \
    catalogue.tsv stores.tsv desktop.tsv evidence.tsv; do
    what=part
    case $part in *.tsv) what=table ;; esac
    if [ ! -e "$SCANNER_HOME/$part" ]; then
        fail "the $what $SCANNER_HOME/$part is missing" 3
    elif [ ! -f "$SCANNER_HOME/$part" ] || [ ! -r "$SCANNER_HOME/$part" ]; then
        fail "the $what $SCANNER_HOME/$part can't be read" 3
    fi
done
unset part what
# Sourced here, at the top level, so their declarations stay global.
# shellcheck source=scanner/paths.sh
source "$SCANNER_PARTS/paths.sh"
# shellcheck source=scanner/sizes.sh
source "$SCANNER_PARTS/sizes.sh"
# shellcheck source=scanner/catalogue.sh
source "$SCANNER_PARTS/catalogue.sh"
# shellcheck source=scanner/apps.sh
source "$SCANNER_PARTS/apps.sh"
# shellcheck source=scanner/library.sh
source "$SCANNER_PARTS/library.sh"
# shellcheck source=scanner/stores.sh
source "$SCANNER_PARTS/stores.sh"
# shellcheck source=scanner/listing.sh
source "$SCANNER_PARTS/listing.sh"
# shellcheck source=scanner/places.sh
source "$SCANNER_PARTS/places.sh"
# shellcheck source=scanner/report.sh
source "$SCANNER_PARTS/report.sh"

# --- the phases ----------------------------------------------------------------

report_run() {
    start_report
    list_roots >"$W/roots.tsv"
    read_walk
    measure_roots
    read_disk
    read_catalogue
    find_large_files
    flatpak_unused
    snap_revisions
    swap_files
    ios_backups
    find_apps
    library_folders
    app_caches
    withhold_personal_stores
    ask_tools
    lookup_sizes
    list_areas
    find_artifacts
    withhold_personal_artifacts
    list_known
    read_host
    finish_report
}

main() {
    parse_args "$@"
    check_home
    find_homes
    find_automounts
    if [ "$run" = spec ]; then
        spec_run
    else
        report_run
    fi
    exit 0
}

# "return" works only in a sourced file.
if ! (return 0 2>/dev/null); then
    main "$@"
fi
