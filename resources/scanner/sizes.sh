# shellcheck shell=bash
# Part of scan.sh, sourced by it: see docs/scanner.md.
# The report run's start, and the sizes: read from the disk walker's results
# or measured here with du and find, then looked up for the paths the other
# phases want; the disk's own figures.

# --- report run ----------------------------------------------------------------

last_percent=0
progress() {
    local p=$1
    [ "$p" -ge "$last_percent" ] || p=$last_percent
    last_percent=$p
    printf '@progress %d %s\n' "$p" "$2" >&2
}

# Whole-second UTC times, without a process per date.
iso_time() { TZ=UTC printf -v "$1" '%(%Y-%m-%dT%H:%M:%SZ)T' "$2"; }

# Makes the scratch folder W beside the report file.
start_report() {
    local outdir
    case $out in */*) outdir=${out%/*} ;; *) outdir=. ;; esac
    [ -n "$outdir" ] || outdir=/
    [ -d "$outdir" ] || fail "the folder for $out doesn't exist" 1
    readable_file "$CATALOGUE_FILE" || fail "the catalogue $CATALOGUE_FILE is missing" 1
    now=$EPOCHSECONDS
    started_at=""
    iso_time started_at "$now"
    progress 0 "Starting"
    W=$(mktemp -d "$outdir/.quillmoor-scan-work.XXXXXXXX") || fail "can't write next to $out" 1
    trap 'rm -rf -- "$W"' EXIT
    trap 'exit 130' INT TERM HUP
    notes=()
}

# "KB<TAB>/path" lines whose path is usable: valid UTF-8 (other bytes name
# another file once decoded), no tab or carriage return.
size_lines() { LC_ALL=C.UTF-8 grep -haP '^\d+\t/[^\t\r]*$' "$@"; }

# --- sizes: from the walker's results or measured here -------------------------
#   sizes.tsv  KB<TAB>path of every root and each folder down to its depth
#   deep.tsv   KB<TAB>path of deeper folders of DEEP_MIN_KB and more
#   big.txt    files over BIG_FILE_BYTES

# How many of the error lines in $1 (the walker's, or du's own) are about a
# place of the user's home that could not be read: other accounts' folders
# and places that vanished during the scan are not the user's to fix.
count_unreadable() {
    readable_file "$1" || { echo 0; return 0; }
    AWK_HOME=$home awk '
        BEGIN { home = ENVIRON["AWK_HOME"]; n = 0 }
        !/^du: / || /: No such file or directory$/ || /: Not a directory$/ { next }
        {
            # du quotes the path ("cannot read directory \047/home/a/x\047: ..."),
            # the walker writes it as it is ("/home/a/x: ...").
            p = substr($0, 5)
            sub(/^cannot (read directory|access|open) \047/, "", p)
            c = substr(p, length(home) + 1, 1)
            if (substr(p, 1, length(home)) == home && (c == "/" || c == ":" || c == "\047")) n++
        }
        END { print n }' "$1"
}

# The report's note for $1 places that couldn't be read; nothing for none.
unreadable_note() {
    if [ "$1" -eq 1 ]; then
        echo "1 place couldn't be read; its size is missing."
    elif [ "$1" -gt 1 ]; then
        echo "$1 places couldn't be read; their sizes are missing."
    fi
}

declare -A walked_root=()
read_walk() {
    local line n f
    : >"$W/sizes.tsv"
    : >"$W/deep.tsv"
    : >"$W/big.txt"
    permission_errors=0
    scan_mode=fallback
    if [ -n "$walked" ] && readable_file "$walked/done" && readable_file "$walked/index.tsv"; then
        scan_mode=walked
        progress 5 "Reading the measurements"
        # Root path -> its number in the walker's index.
        while IFS= read -r line; do
            n=${line%%$'\t'*}
            line=${line#*$'\t'}
            walked_root[${line#*$'\t'}]=$n
        done <"$walked/index.tsv"
        for f in deep.tsv big.txt errors.txt; do
            readable_file "$walked/$f" || return 0
        done
        size_lines "$walked/deep.tsv" >"$W/deep.tsv" 2>/dev/null
        LC_ALL=C.UTF-8 grep -aP '^/[^\t\r]*$' "$walked/big.txt" >"$W/big.txt" 2>/dev/null
        [ ! -s "$walked/errors.txt" ] || permission_errors=$(count_unreadable "$walked/errors.txt")
    else
        [ -z "$walked" ] || notes+=("The disk walker's measurements were incomplete, so the scanner measured everything itself.")
    fi
    return 0
}

# awk: tick() repeats the last progress line once for every 256 folders du or
# find report on their way, so a root that takes long keeps the scan alive as
# long as folders are being measured. The line is in AWK_PROGRESS.
ticks_awk='
function tick() {
    if (++TICKED % 256 == 1) { print ENVIRON["AWK_PROGRESS"] > "/dev/stderr"; fflush("/dev/stderr") }
}'
# Sets $1 to the line tick() repeats while $root is measured.
progress_line() { printf -v "$1" '@progress %d Measuring %s' "$last_percent" "$root"; }

# find's NUL-ended records: "D" for a folder, which ticks; a file's path,
# printed on a line of its own when usable (valid UTF-8, no tab, newline or
# carriage return).
progress_ticks() {
    local line
    progress_line line
    AWK_PROGRESS=$line awk "$utf8_awk$ticks_awk"'
        BEGIN { RS = "\0" }
        $0 == "D" { tick(); next }
        /^\/[^\t\n\r]*$/ && utf8($0) { print }'
}

# Measures one root with du, into sizes.tsv and deep.tsv. A folder du can't
# read is left out with what du counted for it, as the walker leaves it out.
# Other accounts' homes are measured as a whole, nothing inside listed. du's
# messages are added to $W/du-errors, counted once every root is done.
measure_root() {
    local depth=$1 root=$2 line
    progress_line line
    # du's usable lines go to du.out as they come (valid UTF-8, no tab, newline
    # or carriage return); every line is a folder, and ticks.
    du -0 -xk -- "$root" 2>>"$W/du-errors" |
        AWK_PROGRESS=$line AWK_OUT=$W/du.out awk "$utf8_awk$ticks_awk"'
        BEGIN { RS = "\0"; out = ENVIRON["AWK_OUT"]; printf "" > out }
        { tick() }
        /^[0-9]+\t\/[^\t\n\r]*$/ && utf8($0) { print > out }'
    # Once du has ended, its messages are all written: the sizes are read
    # with the folders it couldn't open known.
    # Paths reach awk through the environment: -v reads backslashes as escapes.
    AWK_ROOT=$root AWK_DEEP=$W/deep.tsv AWK_ERRORS=$W/du-errors \
        awk -F'\t' -v depth="$depth" -v min="$DEEP_MIN_KB" '
        # The folder named in a "cannot read directory" message, as du quotes
        # it: pieces in single quotes, with a backslashed quote between them.
        function unquoted(s,   r, q, i) {
            r = ""
            while (s != "") {
                if (substr(s, 1, 2) == "\\\047") { r = r "\047"; s = substr(s, 3); continue }
                if (substr(s, 1, 1) != "\047") return ""
                s = substr(s, 2); i = index(s, "\047")
                if (!i) return ""
                r = r substr(s, 1, i - 1); s = substr(s, i + 1)
            }
            return r
        }
        function parent(p) { sub(/\/[^\/]*$/, "", p); return p == "" ? "/" : p }
        BEGIN {
            root = ENVIRON["AWK_ROOT"]; deep = ENVIRON["AWK_DEEP"]; errors = ENVIRON["AWK_ERRORS"]
            while ((getline msg < errors) > 0) {
                if (sub(/^du: cannot read directory /, "", msg) && sub(/: [^:]*$/, "", msg)) {
                    p = unquoted(msg)
                    if (p != "") unread[p] = 1
                }
            }
            close(errors)
        }
        {
            path = substr($0, length($1) + 2); kb = $1 - minus[path]
            if (path in unread) { minus[parent(path)] += $1; next }
            if (path != root) minus[parent(path)] += minus[path]
            if (path == root) { d = 0 }
            else { rel = substr(path, length(root) + 2); d = gsub("/", "/", rel) + 1 }
            if (d <= depth) print kb "\t" path
            else if (kb >= min) print kb "\t" path >> deep
        }' "$W/du.out" >>"$W/sizes.tsv"
}

measure_roots() {
    local line depth root n i=0 nroots
    local -a root_lines=() walked_files=() searched=()
    mapfile -t root_lines <"$W/roots.tsv"
    nroots=${#root_lines[@]}
    for line in ${root_lines[@]+"${root_lines[@]}"}; do
        depth=${line%%$'\t'*}
        root=${line#*$'\t'}
        i=$((i + 1))
        n=${walked_root[$root]-}
        # A root the walker couldn't examine has an empty file: du can't do better.
        if [ "$scan_mode" = walked ] && [ -n "$n" ] && readable_file "$walked/$n.tsv"; then
            walked_files+=("$walked/$n.tsv")
        else
            if [ "$scan_mode" = walked ]; then
                progress $((5 + 50 * i / nroots)) "Measuring $root"
            else
                progress $((2 + 60 * i / nroots)) "Measuring $root"
            fi
            measure_root "$depth" "$root"
            # Large files are looked for in the home and the system's folders.
            [ "$depth" -eq 0 ] && [ "$root" != "$home" ] || searched+=("$root")
        fi
    done
    # One find for them all, in their order.
    if [ ${#searched[@]} -gt 0 ]; then
        root=${searched[-1]}
        find "${searched[@]}" -xdev \( -type d -printf 'D\0' \) -o \( -type f -size "+${BIG_FILE_BYTES}c" -printf '%p\0' \) 2>/dev/null |
            progress_ticks >>"$W/big.txt"
    fi
    [ ${#walked_files[@]} -eq 0 ] || size_lines "${walked_files[@]}" >>"$W/sizes.tsv"
    [ ! -s "$W/du-errors" ] || permission_errors=$((permission_errors + $(count_unreadable "$W/du-errors")))
    progress 62 "Adding up"
}

# Sizes of single paths, in KB: filled by lookup_sizes from the lists above,
# else measured on the spot (only small or unlisted places miss the lists).
declare -A KB=()
want=()
want_size() { want+=("$@"); }
# One pass over the measured folders: the sizes of the wanted paths (found),
# the home's top folders (top.tsv), the biggest deep folders (bigdirs.tsv)
# and the folders that may be project output (artifact.candidates).
lookup_sizes() {
    local p kb
    printf '%s\n' ${want[@]+"${want[@]}"} >"$W/want"
    : >>"$W/want.lib"
    local others="" own=""
    [ ${#other_homes[@]} -eq 0 ] || printf -v others '%s\n' "${other_homes[@]}" "${other_real[@]}"
    [ ${#own_files[@]} -eq 0 ] || printf -v own '%s\n' "${own_files[@]}"
    AWK_HOME=$home AWK_W=$W AWK_OTHERS=$others$own awk -F'\t' -v max="$BIG_DIRS_MAX" '
    function sift_last(key, val, n,   j, k, v) { # the last one into its place
        k = key[n]; v = val[n]
        for (j = n - 1; j > 0 && (val[j] < v || (val[j] == v && key[j] > k)); j--) {
            key[j + 1] = key[j]; val[j + 1] = val[j]
        }
        key[j + 1] = k; val[j + 1] = v
    }
    function sort_desc(key, val, n,   i, j, k, v) { # by val descending, then key
        for (i = 2; i <= n; i++) {
            k = key[i]; v = val[i]
            for (j = i - 1; j > 0 && (val[j] < v || (val[j] == v && key[j] > k)); j--) {
                key[j + 1] = key[j]; val[j + 1] = val[j]
            }
            key[j + 1] = k; val[j + 1] = v
        }
    }
    BEGIN {
        home = ENVIRON["AWK_HOME"]; W = ENVIRON["AWK_W"]
        pre = (home == "/" ? "/" : home "/"); lib = pre "Library"
        nothers = split(ENVIRON["AWK_OTHERS"], others, "\n")
        for (i = 1; i <= nothers; i++) below[i] = others[i] "/"
    }
    function in_other_home(p,   i) {
        for (i = 1; i <= nothers; i++)
            if (others[i] != "" && (p == others[i] || index(p, below[i]) == 1)) return 1
        return 0
    }
    FILENAME == ARGV[1] { w[$0] = 1; next }
    FILENAME == ARGV[2] { wl[$0] = 1; next }
    {
        kb = $1 + 0; p = substr($0, length($1) + 2)
        if (p in w) { print $1 "\t" p > (W "/found"); delete w[p] }
        if (p in wl) { print p "\t" $1 > (W "/found.lib"); delete wl[p] }
        if (index(p, pre) == 1) {
            rel = substr(p, length(pre) + 1)
            # The home top level, a Library opened one level.
            if (FILENAME == ARGV[3] && rel != "" && p != lib && !(p in top)) {
                n = gsub("/", "/", rel)
                if (n == 0 || (n == 1 && index(p, lib "/") == 1)) {
                    top[p] = 1; nt++; tk[nt] = p; tv[nt] = kb
                }
            }
            # Project output; the home dot-folders and a Library belong to tools.
            if (rel !~ /^\./ && rel !~ /^Library\// && !(p in cand)) {
                name = p; sub(/.*\//, "", name)
                if (name ~ /^(node_modules|\.venv|venv|env|target|\.gradle|build)$/) {
                    cand[p] = 1; nc++; ck[nc] = p; cv[nc] = kb
                }
            }
        }
        # The biggest deep folders.
        # (Nothing inside the homes of other accounts, nor the folders of
        # the program itself, is named.)
        if (FILENAME == ARGV[4]) {
            if (nb < max) { if (in_other_home(p)) next; nb++; bk[nb] = p; bv[nb] = kb }
            else if (kb > bv[nb] || (kb == bv[nb] && p < bk[nb])) { if (in_other_home(p)) next; bk[nb] = p; bv[nb] = kb }
            else next
            sift_last(bk, bv, nb)
        }
    }
    END {
        # What the lists do not hold is measured on the spot.
        for (p in w) print p > (W "/missing")
        for (p in wl) if (!(p in w)) print p > (W "/missing")
        sort_desc(tk, tv, nt)
        for (i = 1; i <= nt; i++) printf "%s\t%.0f\n", tk[i], tv[i] * 1024 > (W "/top.tsv")
        # A folder found twice (under two roots) is listed once.
        for (i = 1; i <= nb; i++)
            if (i == 1 || bk[i] != bk[i - 1]) printf "%s\t%.0f\n", bk[i], bv[i] * 1024 > (W "/bigdirs.tsv")
        # Paths in order, so a folder comes before what lies inside it.
        for (i = 2; i <= nc; i++) {
            k = ck[i]; v = cv[i]
            for (j = i - 1; j > 0 && ck[j] > k; j--) { ck[j + 1] = ck[j]; cv[j + 1] = cv[j] }
            ck[j + 1] = k; cv[j + 1] = v
        }
        for (i = 1; i <= nc; i++) { n = split(ck[i], part, "/"); printf "%s\t%s\t%s\n", ck[i], part[n], cv[i] > (W "/artifact.candidates") }
    }' "$W/want" "$W/want.lib" "$W/sizes.tsv" "$W/deep.tsv"
    : >>"$W/found"
    : >>"$W/found.lib"
    : >>"$W/missing"
    : >>"$W/top.tsv"
    : >>"$W/bigdirs.tsv"
    : >>"$W/artifact.candidates"
    # The apps' folders' sizes stay in found.lib: only the report reads them.
    while IFS=$'\t' read -r kb p; do
        KB[$p]=$kb
    done <"$W/found"
    while IFS= read -r p; do
        [ -z "${KB[$p]+x}" ] || continue
        if [ -n "${HOLDER[$p]+x}" ] || [ -n "${AUTOMOUNT[$p]+x}" ]; then
            kb=""
        elif [ -d "$p" ] && [ ! -L "$p" ] && { [ ! -r "$p" ] || [ ! -x "$p" ]; }; then
            kb="" # a folder that can't be read has no known size
        elif [ -d "$p" ] && [ ! -L "$p" ]; then
            kb=$(du -sxk -- "$p" 2>/dev/null)
            kb=${kb%%$'\t'*}
        elif [ -e "$p" ] || [ -L "$p" ]; then
            kb=$(stat -c '%b %B' -- "$p" 2>/dev/null)
            [ -z "$kb" ] || kb=$(((${kb% *} * ${kb#* } / 512 + 1) / 2))
        else
            kb=""
        fi
        KB[$p]=$kb
    done <"$W/missing"
    want=()
}
# The same into $bytes, without a subshell.
bytes_into() {
    bytes=${KB[$1]-}
    [ -z "$bytes" ] || bytes=$((bytes * 1024))
}

# --- JSON --------------------------------------------------------------------

# $json: a JSON string for one of the scanner's own texts (ASCII).
json_str() {
    json=${1//\\/\\\\}
    json=\"${json//\"/\\\"}\"
}

# --- disk --------------------------------------------------------------------

read_disk() {
    local frsize="" blocks="" bfree="" bavail=""
    read -r frsize blocks bfree bavail < <(stat -f -c '%S %b %f %a' -- "$home" 2>/dev/null) || true
    total_bytes="" free_bytes="" used_bytes=""
    if [ -n "$frsize" ] && [ -n "$blocks" ]; then
        total_bytes=$((blocks * frsize))
        free_bytes=$((bavail * frsize))
        used_bytes=$(((blocks - bfree) * frsize))
    fi
    home_dev="" boot_dev=""
    local -a devs=()
    # Through a link: /home/NAME may be root's link to /var/home/NAME.
    mapfile -t devs < <(stat -L -c %d -- "$home" "$SYS/boot" 2>/dev/null)
    home_dev=${devs[0]-} boot_dev=${devs[1]-}
    var=$SYS/var
    # A folder that holds a home is never measured as a whole.
    local p
    for p in "$SYS/usr" "$SYS/usr/local" "$SYS/boot" "$SYS/opt" "$SYS/srv" "$SYS/tmp" \
        "$var/tmp" "$var/log" "$var/cache" "$var/lib" "$var/lib/docker" "$var/lib/snapd" \
        "$var/lib/flatpak" "$SYS/snap" "$SYS/Applications" "$SYS/Library" "$SYS/System" \
        "$SYS/Users/Shared" "$SYS/private/var"; do
        [ -n "${HOLDER[$p]+x}" ] || want_size "$p"
    done
    want_size "$home" ${other_homes[@]+"${other_homes[@]}"}
}
