# shellcheck shell=bash
# Part of scan.sh, sourced by it: see docs/scanner.md.
# The walk's listing: what the scan asks the disk walker to list by name
# below the app folders (the "#list-*" lines of the walk spec) and the
# store filter's reading of what it listed (listed.tsv), so the report run
# need not walk those folders again.

# The table the walk spec takes the names for the walker to list from: the one
# beside the scanner's own folder, links resolved, as the parts are found, so
# the walk spec is the same however the script is reached. The report run reads
# the walker's listing only when it judges by that same table.
LISTED_STORES_FILE=${SCANNER_PARTS%/scanner}/stores.tsv

# What the walker lists for the store filter, so that the report run need not
# walk the app folders again (see store_candidates): below the app folders'
# bases and the catalogue's places a cleanup would remove, the files named
# as a store, a login, a database or the user's work, the files of whole
# 512-byte pages and the folders named User, globalStorage, vfsMeta, cur,
# new, tmp or as work. The walker compares names in any letter case, and the
# filter compares what it lists again. The bases come last, only once the
# names are all printed: a listing without every name is never taken for
# complete.
listing_directives() {
    local b
    readable_file "$LISTED_STORES_FILE" || return 0
    readable_file "${LISTED_STORES_FILE%/stores.tsv}/evidence.tsv" || return 0
    {
        awk -F'\t' '/^#/ || NF != 4 || $3 == "" || $4 == "" { next }
            $1 == "file" && $4 !~ /\// { print "file\t" $4 }' "$LISTED_STORES_FILE"
        printf 'file\t%s\n' "${LOGIN_NAMES[@]}"
        for b in $DB_EXTENSIONS; do printf 'file\t*.%s\n' "$b"; done
        awk -F'\t' '/^#/ || NF != 2 || $2 == "" || $2 ~ /\// { next }
            $1 == "folder" || $1 == "file" { print $1 "\t" $2 }' "${LISTED_STORES_FILE%/stores.tsv}/evidence.tsv"
        for b in $LOGIN_WORDS service-account service_account; do
            printf 'file\t*%s\n' "$b"
            # shellcheck disable=SC2086 # one line per extension
            printf "file\t*$b.%s\n" $LOGIN_WORD_EXTENSIONS
        done
        printf 'folder\t%s\n' cur new tmp
    } | awk -F'\t' '
        {
            kind = $1 == "folder" ? "#list-folder " : "#list-file "
            if (!seen[kind tolower($2)]++) print kind $2
        }'
    printf '#list-folder %s\n' User globalStorage vfsMeta
    printf '#list-size-multiple 512\n'
    for b in "$home/.config" "$home/.local/share" "$home/.var/app" "$home/.cache"; do
        has_break "$b" || printf '#list-below %s\n' "$b"
    done
    removable_places "${LISTED_STORES_FILE%/stores.tsv}/catalogue.tsv" | while IFS= read -r b; do
        case $b in "$home"/.config/* | "$home"/.local/share/* | "$home"/.var/app/* | "$home"/.cache/*) continue ;; esac
        printf '#list-below %s\n' "$b"
    done
}

# What the store filter looks at in the app folders, caches and catalogued
# places (dirs.all), at any depth: "F<TAB>bytes<TAB>path" for each file,
# "D<TAB>0<TAB>path" for each folder named User, globalStorage, vfsMeta,
# cur, new or tmp or as work (any letter case). Names with a tab or a line
# break are left out with all below them. With the walker's listing, the
# files it names stand for the rest (the others match nothing the filter
# asks for); only the folders the walk didn't list or enter are looked into
# here. A folder that can't be read is "U<TAB>0<TAB>path".
store_candidates() {
    local bad=$'*[\t\n\r]*' roots=$W/dirs.roots
    local -a named=()
    local n
    local k errors=/dev/null
    while IFS=$'\t' read -r k n; do [ "$k" != folder ] || named+=(-o -iname "$n"); done <"$W/stores.evidence"
    if [ "$scan_mode" = walked ] && readable_file "$walked/listed.tsv" &&
        [ "$STORES_FILE" -ef "$LISTED_STORES_FILE" ]; then
        roots=$W/dirs.roots.left
        ! readable_file "$walked/errors.txt" || errors=$walked/errors.txt
        LC_ALL=C AWK_W=$W AWK_HOME=$home awk -F'\t' '
            # Whether p or a folder above it is in the array s.
            function within(p, s) {
                for (;;) {
                    if (p in s) return 1
                    if (!sub(/\/[^\/]*$/, "", p) || p == "") return 0
                }
            }
            # Whether the walk listed everything below p.
            function reached(p) {
                for (;;) {
                    if (p in skipped) return 0
                    if (p in listed) return 1
                    if (!sub(/\/[^\/]*$/, "", p) || p == "") return 0
                }
            }
            BEGIN { W = ENVIRON["AWK_W"]; left = W "/dirs.roots.left"; printf "" > left }
            FILENAME == ARGV[1] { root[$0] = 1; next }
            FILENAME == ARGV[2] {
                # The walker writes "du: PATH: message" for what it could not
                # read; a place that vanished meanwhile is no part left unseen.
                if (substr($0, 1, 4) != "du: " || /: (No such file or directory|Not a directory)$/) next
                p = substr($0, 5); sub(/: [^:]*$/, "", p); denied[p] = 1
                next
            }
            {
                p = substr($0, length($1) + length($2) + 3)
                if ($1 == "L") listed[p] = 1
                else if ($1 == "X") skipped[p] = 1
                else { n++; kind[n] = $1; size[n] = $2; path[n] = p }
            }
            END {
                for (d in root) if (!reached(d)) print d > left
                # A folder the walk did not enter (another disk) is looked into
                # as the folder it lies in.
                for (d in skipped) if (!(d in root) && within(d, root)) print d > left
                for (d in denied) if (within(d, root)) print "U\t0\t" d
                for (i = 1; i <= n; i++) if (within(path[i], root)) print kind[i] "\t" size[i] "\t" path[i]
            }' "$W/dirs.roots" "$errors" "$walked/listed.tsv"
    fi
    [ -s "$roots" ] || return 0
    tr '\n' '\0' <"$roots" |
        find -files0-from - \( -name "$bad" -prune \) -o \
            \( -type d ! \( -readable -executable \) -printf 'U\t0\t%p\n' -prune \) -o \
            \( -type d \( -name User -o -name globalStorage -o -name vfsMeta -o -iname cur -o -iname new \
            -o -iname tmp "${named[@]}" \) -printf 'D\t0\t%p\n' \) -o \
            \( -type f -printf 'F\t%s\t%p\n' \) 2>/dev/null
    return 0
}
