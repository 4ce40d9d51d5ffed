#!/bin/bash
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
# The places it knows come from catalogue.tsv beside it.
#
# Exit status: 0 on success, 2 for bad arguments, 1 when the report cannot be
# written or the catalogue is missing.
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
CATALOGUE_FILE=${BASH_SOURCE[0]%/*}/catalogue.tsv
[ "$CATALOGUE_FILE" != "${BASH_SOURCE[0]}/catalogue.tsv" ] || CATALOGUE_FILE=./catalogue.tsv

fail() {
    printf 'scan.sh: %s\n' "$1" >&2
    exit "${2:-2}"
}

# --- arguments ---------------------------------------------------------------

# Sets run (spec or report), out, home and walked.
parse_args() {
    run="" out="" home="" walked=""
    while [ $# -gt 0 ]; do
        case $1 in
        --walk-spec)
            [ "$run" != report ] || fail "--walk-spec and --out can't be used together"
            run=spec
            shift
            ;;
        --out | --home | --walked)
            [ $# -ge 2 ] && [ -n "$2" ] || fail "$1 needs a value"
            case $1 in
            --out)
                [ "$run" != spec ] || fail "--walk-spec and --out can't be used together"
                run=report
                out=$2
                ;;
            --home) home=$2 ;;
            --walked) walked=$2 ;;
            esac
            shift 2
            ;;
        *) fail "unknown argument: $1" ;;
        esac
    done
    [ -n "$run" ] || fail "usage: scan.sh --walk-spec --home H | --out F --home H [--walked D]"
    [ -n "$home" ] || fail "--home is required"
    return 0
}

# --- helpers -----------------------------------------------------------------

# True when $1 is $2 or lies inside it.
inside() {
    [ "$1" = "$2" ] || [ "$2" = / ] || [ "${1#"$2"/}" != "$1" ]
}

has_break() {
    case $1 in *$'\t'* | *$'\n'* | *$'\r'*) return 0 ;; esac
    return 1
}

# A file the script may read: a regular file once links are followed, and
# readable. A named pipe or a device would block or never end.
readable_file() {
    [ -f "$1" ] && [ -r "$1" ]
}

# REAL[path]: the path with every link resolved, for each argument, in one
# process. A path that can't be resolved keeps its own text.
declare -A REAL=()
resolve_paths() {
    local -a got=()
    local p i=0
    [ $# -gt 0 ] || return 0
    mapfile -d '' got < <(realpath -zm -- "$@" 2>/dev/null)
    if [ ${#got[@]} -ne $# ]; then
        # One failed: resolve them one by one so none takes another's place.
        for p in "$@"; do
            got=()
            mapfile -d '' got < <(realpath -zm -- "$p" 2>/dev/null)
            REAL[$p]=${got[0]-$p}
        done
        return 0
    fi
    for p in "$@"; do
        REAL[$p]=${got[i]}
        i=$((i + 1))
    done
}

# The path by which the executor reaches the place at $1, a folder that
# resolve_paths has resolved, into $view: the home's own text and the rest
# without a link on the way. Empty when the place lies outside the home
# (reached through a link to another disk, say): nothing there can be
# offered. A path outside the home stays as it is.
# A folder that wasn't resolved is taken as it stands (see linked_below_home).
view_of() {
    if ! inside "$1" "$home" || [ -z "${REAL[$1]+x}" ]; then
        view=$1
    elif inside "${REAL[$1]}" "$home_real"; then
        view=$home${REAL[$1]#"$home_real"}
    else
        view=""
    fi
}

# True when a folder on the way from the home to $1, $1 included, is a link:
# only such paths need resolving, which takes a process.
linked_below_home() {
    local at=$home rest=${1#"$home"/}
    [ "$1" != "$home" ] && inside "$1" "$home" || return 1
    while :; do
        at+=/${rest%%/*}
        [ ! -L "$at" ] || return 0
        [ "${rest#*/}" != "$rest" ] || return 1
        rest=${rest#*/}
    done
}

# Rewrites the paths in the home of the array named by $1 to the paths they
# have with no link on the way (view_of of their folder): a place reached
# through a link is listed once, under its real path, and only when that
# path is in the home; one that isn't becomes "". A place that another one
# of the list already is, once rewritten, becomes "" too.
unlinked_paths() {
    local -n list=$1
    local p i d
    local -a folders=()
    local -A seen=() moved=()
    for p in ${list[@]+"${list[@]}"}; do
        d=${p%/*}
        [ -n "$p" ] && [ -z "${REAL[$d]+x}" ] && [ -z "${moved[$d]+x}" ] || continue
        moved[$d]=1
        ! linked_below_home "$d" || folders+=("$d")
    done
    resolve_paths ${folders[@]+"${folders[@]}"}
    moved=()
    for i in "${!list[@]}"; do
        p=${list[i]}
        [ -n "$p" ] || continue
        inside "$p" "$home" && [ "$p" != "$home" ] || { seen[$p]=1; continue; }
        view_of "${p%/*}"
        if [ -z "$view" ]; then
            list[i]=""
        elif [ "$view/${p##*/}" != "$p" ]; then
            list[i]=$view/${p##*/}
            moved[$i]=1
        else
            seen[$p]=1
        fi
    done
    for i in "${!moved[@]}"; do
        p=${list[i]}
        if [ -n "${seen[$p]+x}" ]; then list[i]=""; else seen[$p]=1; fi
    done
}

# Desktop entries and metadata files are read only up to this size: one of
# hundreds of megabytes on one line would hold the scan.
SMALL_FILE_BYTES=1048576
# Keeps, of the files of the array named by $1, the regular readable files
# (links followed) of at most SMALL_FILE_BYTES, in their order.
small_files() {
    local -n files=$1
    [ ${#files[@]} -gt 0 ] || return 0
    mapfile -d '' files < <(find -H "${files[@]}" -maxdepth 0 -type f -readable \
        -size -$((SMALL_FILE_BYTES + 1))c -print0 2>/dev/null)
}

# AUTOMOUNT[path]: the automount points whose file system isn't mounted yet
# (autofs on top). Opening one would mount it, and measuring it would walk
# another disk or a network share: the scan leaves them out.
declare -A AUTOMOUNT=()
find_automounts() {
    local mountinfo=/proc/self/mountinfo line point type
    local -A top=()
    [ -z "$SYS" ] || mountinfo=$SYS/proc/self/mountinfo
    [ -f "$mountinfo" ] && [ -r "$mountinfo" ] || return 0
    while IFS= read -r line; do
        read -r _ _ _ _ point _ <<<"$line"
        type=${line#* - }
        type=${type%% *}
        # Octal escapes of the kernel: space, tab, line break, backslash.
        point=${point//\\040/ }
        point=${point//\\011/$'\t'}
        point=${point//\\012/$'\n'}
        point=${point//\\134/\\}
        # A mount made later on the same point covers the earlier ones.
        top[$SYS$point]=$type
    done <"$mountinfo"
    for point in "${!top[@]}"; do
        [ "${top[$point]}" != autofs ] || AUTOMOUNT[$point]=1
    done
}

# Checks --home and sets home (no trailing "/") and home_real (resolved).
# A home that is the root or holds a system folder would count the whole
# disk as the user's own.
check_home() {
    local d
    case $home in /*) ;; *) fail "--home must be an absolute path" ;; esac
    while [ "$home" != / ] && [ "${home%/}" != "$home" ]; do home=${home%/}; done
    has_break "$home" && fail "the home folder's name holds a tab or a line break"
    [ -d "$home" ] || fail "the home folder $home doesn't exist"
    local -a sys=() known=()
    for d in /usr /bin /etc /var /boot /lib /opt /System /Library /Applications; do
        [ ! -d "$SYS$d" ] || sys+=("$SYS$d")
    done
    # The places the other phases resolve too, in the same process.
    for d in "$SYS"/home/* "$SYS"/var/home/* "$SYS"/Users/* "$SYS/root" "$SYS/var/roothome" "$SYS/srv" "$SYS/snap" \
        "$SYS/tmp" "$SYS/private/var" "$SYS/Users/Shared" "$SYS/var/tmp" "$SYS/mnt" "$SYS/media"; do
        [ ! -d "$d" ] || known+=("$d")
    done
    resolve_paths "$home" ${sys[@]+"${sys[@]}"} ${known[@]+"${known[@]}"}
    home_real=${REAL[$home]}
    [ "$home" != / ] && [ "$home_real" != / ] || fail "the home folder can't be the root folder /"
    for d in ${sys[@]+"${sys[@]}"}; do
        if inside "${REAL[$d]}" "$home_real"; then
            fail "the home folder $home holds the system folder $d; give an account's own home folder"
        fi
    done
    # A home that holds other accounts' homes would offer their files as the user's.
    for d in "$SYS"/home/* "$SYS"/var/home/* "$SYS"/Users/* "$SYS/root" "$SYS/var/roothome"; do
        [ "$d" != "$SYS/Users/Shared" ] && [ -d "$d" ] && [ ! -L "$d" ] && [ -n "${REAL[$d]+x}" ] || continue
        if [ "${REAL[$d]}" != "$home_real" ] && inside "${REAL[$d]}" "$home_real"; then
            fail "the home folder $home holds another account's home folder $d; give an account's own home folder"
        fi
    done
}

# --- what to measure -----------------------------------------------------------

# Sets other_homes (other accounts' home folders, each once, never the
# user's own however it is reached), other_real (their resolved paths) and
# HOLDER (system folders left out as a whole because they hold a home: their
# other contents are measured folder by folder).
declare -A HOLDER=()
find_homes() {
    local h
    local -a found=()
    other_homes=() other_real=()
    for h in "$SYS"/home/* "$SYS"/var/home/* "$SYS"/Users/* "$SYS/root" "$SYS/var/roothome"; do
        [ "$h" != "$SYS/Users/Shared" ] && [ -d "$h" ] && [ ! -L "$h" ] && ! has_break "$h" || continue
        found+=("$h")
    done
    local -a missing=()
    for h in ${found[@]+"${found[@]}"}; do [ -n "${REAL[$h]+x}" ] || missing+=("$h"); done
    resolve_paths ${missing[@]+"${missing[@]}"}
    local -A seen=(["$home_real"]=1)
    for h in ${found[@]+"${found[@]}"}; do
        [ -z "${seen[${REAL[$h]}]+x}" ] || continue
        seen[${REAL[$h]}]=1
        other_homes+=("$h")
        other_real+=("${REAL[$h]}")
    done
}

# True when the resolved path $1 is or holds the home or another account's.
holds_a_home() {
    local r
    for r in "$home_real" ${other_real[@]+"${other_real[@]}"}; do
        inside "$r" "$1" && return 0
    done
    return 1
}

# True when the resolved path $1 is one of the homes.
is_a_home() {
    local r
    for r in "$home_real" ${other_real[@]+"${other_real[@]}"}; do
        [ "$r" = "$1" ] && return 0
    done
    return 1
}

# The folders to measure, "depth<TAB>path", in a fixed order. Both runs use
# this list, so the report run finds each root in the walker's index. A
# folder that holds a home is measured through its other folders, so no home
# is measured twice or counted in a system area.
declare -A root_seen=()
add_root() {
    local depth=$1 path=$2
    # The home itself may be a link (/home on another disk): the walker follows
    # a root it is given.
    [ -d "$path" ] && { [ ! -L "$path" ] || [ "$path" = "$home" ]; } || return 0
    has_break "$path" && return 0
    [ -z "${AUTOMOUNT[$path]+x}" ] || return 0
    [ -n "${REAL[$path]+x}" ] || resolve_paths "$path"
    [ -z "${root_seen[${REAL[$path]}]+x}" ] || return 0
    root_seen[${REAL[$path]}]=1
    printf '%s\t%s\n' "$depth" "$path"
}
add_root_around() {
    local depth=$1 path=$2 c
    local -a children=()
    [ -d "$path" ] && [ ! -L "$path" ] || return 0
    has_break "$path" && return 0
    [ -z "${AUTOMOUNT[$path]+x}" ] || return 0
    [ -n "${REAL[$path]+x}" ] || resolve_paths "$path"
    if ! holds_a_home "${REAL[$path]}"; then
        add_root "$depth" "$path"
        return 0
    fi
    is_a_home "${REAL[$path]}" && return 0
    HOLDER[$path]=1
    [ "$depth" -gt 0 ] || depth=1
    for c in "$path"/* "$path"/.[!.]* "$path"/..?*; do
        [ -d "$c" ] && [ ! -L "$c" ] && children+=("$c")
    done
    resolve_paths ${children[@]+"${children[@]}"}
    for c in ${children[@]+"${children[@]}"}; do
        add_root_around $((depth - 1)) "$c"
    done
}

list_roots() {
    local d h
    add_root "$HOME_DEPTH" "$home"
    root_seen[$home_real]=1
    for d in /usr /boot /opt /srv /snap /tmp; do add_root_around 1 "$SYS$d"; done
    add_root_around 2 "$SYS/var"
    # The places of a macOS-style system.
    for d in /Applications /Library /System /Users/Shared; do add_root_around 1 "$SYS$d"; done
    add_root_around 2 "$SYS/private/var"
    # Other accounts' home folders: only their size is reported.
    for h in ${other_homes[@]+"${other_homes[@]}"}; do add_root 0 "$h"; done
}

spec_run() {
    printf '#apparent 0\n#big-files %s\n#deep-min-kb %s\n' "$BIG_FILE_BYTES" "$DEEP_MIN_KB"
    list_roots
}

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
        permission_errors=$(count_unreadable "$walked/errors.txt")
    else
        [ -z "$walked" ] || notes+=("The disk walker's measurements were incomplete, so the scanner measured everything itself.")
    fi
    return 0
}

# Measures one root with du and find, into the same three lists. A folder du
# can't read is left out with what du counted for it, as the walker leaves it
# out. Other accounts' homes are measured as a whole, nothing inside listed.
# Repeats the last progress line once for every 256 folders that du or find
# report on their way, one line each: a root that takes long keeps the scan
# alive as long as folders are being measured. Lines other than "D" (a
# folder) go through.
progress_ticks() {
    AWK_PROGRESS="@progress $last_percent Measuring $root" awk '
        BEGIN { line = ENVIRON["AWK_PROGRESS"] }
        $0 == "D" { if (++folders % 256 == 1) { print line > "/dev/stderr"; fflush("/dev/stderr") }; next }
        { print }'
}

measure_root() {
    local depth=$1 root=$2 errs
    du -0 -xk -- "$root" 2>"$W/du-errors" | tee "$W/du.out" | tr '\0' '\n' | progress_ticks >/dev/null
    LC_ALL=C.UTF-8 grep -zaP '^\d+\t/[^\t\n\r]*$' "$W/du.out" | tr '\0' '\n' |
        # Paths reach awk through the environment: -v reads backslashes as escapes.
        AWK_ROOT=$root AWK_DEEP=$W/deep.tsv AWK_ERRORS=$W/du-errors awk -F'\t' -v depth="$depth" -v min="$DEEP_MIN_KB" '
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
            while ((getline line < errors) > 0) {
                if (sub(/^du: cannot read directory /, "", line) && sub(/: [^:]*$/, "", line)) {
                    p = unquoted(line)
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
        }' >>"$W/sizes.tsv"
    errs=$(count_unreadable "$W/du-errors")
    permission_errors=$((permission_errors + errs))
    [ "$depth" -gt 0 ] || [ "$root" = "$home" ] || return 0
    find "$root" -xdev \( -type d -printf 'D\0' \) -o \( -type f -size "+${BIG_FILE_BYTES}c" -printf '%p\0' \) 2>/dev/null |
        LC_ALL=C.UTF-8 grep -zaP '^(D|/[^\t\n\r]*)$' | tr '\0' '\n' | progress_ticks >>"$W/big.txt"
}

measure_roots() {
    local line depth root n i=0 nroots
    local -a root_lines=() walked_files=()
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
        fi
    done
    [ ${#walked_files[@]} -eq 0 ] || size_lines "${walked_files[@]}" >>"$W/sizes.tsv"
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

# --- large files ---------------------------------------------------------------

file_type_awk='
function ftype(p,   name, ext, n, a) {
    name = p; sub(/.*\//, "", name)
    if (tolower(name) ~ /\.so(\.[0-9]+)+$/) return "library"
    n = split(name, a, ".")
    if (n < 2 || a[1] == "" && n == 2) return ""
    ext = tolower(a[n])
    if (ext ~ /^(mp4|mov|mkv|avi|m4v|webm|wmv|flv|mpg|mpeg)$/) return "video"
    if (ext ~ /^(mp3|m4a|flac|wav|aac|ogg|opus|aiff)$/) return "audio"
    if (ext ~ /^(jpg|jpeg|png|gif|tif|tiff|heic|cr2|nef|psd|webp)$/) return "image"
    if (ext ~ /^(iso|dmg|img|ipsw)$/) return "disk image"
    if (ext ~ /^(vdi|vmdk|qcow2|vhd|vhdx|raw)$/) return "virtual machine disk"
    if (ext ~ /^(zip|tar|gz|tgz|bz2|xz|zst|7z|rar|xip)$/) return "archive"
    if (ext ~ /^(deb|rpm|pkg|appimage|snap|flatpak|msi|exe)$/) return "installer"
    if (ext ~ /^(pdf|doc|docx|ppt|pptx|xls|xlsx|key|pages|numbers)$/) return "document"
    if (ext ~ /^(sqlite|db|sqlite3)$/) return "database"
    if (ext ~ /^(log)$/) return "log"
    if (ext ~ /^(gguf|safetensors|pt|pth|onnx|ckpt)$/) return "model"
    if (ext ~ /^(a|so|dylib|lib|la)$/) return "library"
    if (ext ~ /^(o|obj)$/) return "object file"
    # Written in capitals ("PART file"): an extension may be an English word
    # ("a file"). A long or odd one says nothing.
    if (ext !~ /^[a-z0-9]+$/ || length(ext) > 8) return ""
    return toupper(ext) " file"
}'

# The tool folders of the catalogue, as paths of this home.
tool_folders=()

# The program's own files, never offered: its installation beside this script
# (<prefix>/share/quillmoor), the running program ($QUILLMOOR_PROGRAM, which
# the program sets) and its data folder. Each as written and resolved.
own_files=()
list_own_files() {
    local dir prefix p
    local -a places=()
    dir=$(cd -- "${BASH_SOURCE[0]%/*}" 2>/dev/null && pwd) || dir=""
    case $dir in
    */share/quillmoor)
        prefix=${dir%/share/quillmoor}
        places+=("$dir" "$prefix/bin/quillmoor" "$prefix/share/applications/quillmoor.desktop"
            "$prefix/share/icons/hicolor/scalable/apps/quillmoor.svg")
        ;;
    esac
    case ${QUILLMOOR_PROGRAM-} in /?*) places+=("$QUILLMOOR_PROGRAM") ;; esac
    places+=("$data/Quillmoor")
    resolve_paths "${places[@]}"
    own_files=()
    for p in "${places[@]}"; do own_files+=("$p" "${REAL[$p]}"); done
}

# large.tsv: path, bytes, type, modified days ago, accessed days ago. Files of
# the home and of the places where users keep their own files (in the shared
# temporary folders only the user's own), never inside a tool's installation
# folder or another account's home. Bytes are the space a file takes: a
# sparse file that takes less than the limit is left out.
find_large_files() {
    local -a big_files=() places=()
    local p b owner
    : >"$W/large.tsv"
    mapfile -t big_files <"$W/big.txt"
    list_own_files
    if [ ${#big_files[@]} -gt 0 ]; then
        places=("$home")
        for p in "$SYS/tmp" "$SYS/var/tmp" "$SYS/srv" "$SYS/mnt" "$SYS/media"; do
            [ ! -d "$p" ] || places+=("$p")
        done
        local -a missing=()
        for p in "${places[@]}"; do [ -n "${REAL[$p]+x}" ] || missing+=("$p"); done
        resolve_paths ${missing[@]+"${missing[@]}"}
        local others="" tools="" place_list=""
        [ ${#other_homes[@]} -eq 0 ] || printf -v others '%s\n' "${other_homes[@]}" "${other_real[@]}"
        [ ${#tool_folders[@]} -eq 0 ] || printf -v tools '%s\n' "${tool_folders[@]}"
        printf -v p '%s\n' "${own_files[@]}"
        tools+=$p
        # In the shared temporary folders only the files of the home's owner
        # (not those of whoever runs the scan) are the user's: the owner of
        # the home itself, not of a link to it (root's, on some systems).
        owner=$(stat -L -c %u -- "$home" 2>/dev/null) || owner=$EUID
        for p in "${places[@]}"; do place_list+=$p$'\n'${REAL[$p]}$'\n'; done
        stat -c '%F	%u	%b	%B	%Y	%X	%d:%i	%n' -- "${big_files[@]}" 2>/dev/null |
            AWK_HOME=$home \
            AWK_SHARED=$SYS/tmp$'\n'$SYS/var/tmp$'\n'${REAL[$SYS/tmp]-}$'\n'${REAL[$SYS/var/tmp]-} \
            AWK_PLACES=$place_list AWK_TOOLS=$tools AWK_OTHERS=$others \
            awk -F'\t' -v now="$now" -v uid="$owner" -v limit="$BIG_FILE_BYTES" "$file_type_awk"'
            function under(p, list, n,   i) {
                for (i = 1; i <= n; i++)
                    if (list[i] != "" && (p == list[i] || index(p, list[i] "/") == 1)) return 1
                return 0
            }
            BEGIN {
                home = ENVIRON["AWK_HOME"]
                np = split(ENVIRON["AWK_PLACES"], places, "\n")
                ns = split(ENVIRON["AWK_SHARED"], shared, "\n")
                nt = split(ENVIRON["AWK_TOOLS"], tools, "\n")
                no = split(ENVIRON["AWK_OTHERS"], others, "\n")
            }
            {
                p = substr($0, length($1 $2 $3 $4 $5 $6 $7) + 8)
                # Only regular files, once more: the walk may be a while ago.
                if ($1 != "regular file") next
                if (!under(p, places, np) || under(p, tools, nt) || under(p, others, no)) next
                if (under(p, shared, ns) && index(p, home "/") != 1 && $2 != uid) next
                bytes = $3 * $4
                if (bytes <= limit) next
                m = int((now - $5) / 86400); if (m < 0) m = 0
                a = int((now - $6) / 86400); if (a < 0) a = 0
                printf "%s\t%.0f\t%s\t%d\t%d\t%s\n", p, bytes, ftype(p), m, a, $7
            }' | sort -t$'\t' -k2,2nr -k1,1 |
            # A file with several names (hard links) is listed once, by its
            # first name in this order: its bytes are on the disk once.
            awk -F'\t' '!seen[$6]++ { print $1 "\t" $2 "\t" $3 "\t" $4 "\t" $5 }' >"$W/large.tsv"
    fi
    large_count=0 large_bytes=0
    while IFS=$'\t' read -r _ b _; do
        large_count=$((large_count + 1)) large_bytes=$((large_bytes + b))
    done <"$W/large.tsv"
    progress 75 "Looking for cleanable things"
}

# --- the catalogue -------------------------------------------------------------

# Sets the variable named by $1 to $2 with its glob characters escaped, so
# it matches only itself.
glob_quote() {
    local q=${2//\\/\\\\}
    q=${q//\*/\\*}
    q=${q//\?/\\?}
    q=${q//\[/\\[}
    q=${q//]/\\]}
    printf -v "$1" '%s' "$q"
}

# The user's data folder, as the program finds it: $XDG_DATA_HOME when it is
# an absolute path, else ~/.local/share.
data_home() {
    case ${XDG_DATA_HOME-} in
    /*) data=$XDG_DATA_HOME ;;
    *) data=$home/.local/share ;;
    esac
}

# The places of a catalogue pattern that exist and are no links, into the
# array named by $2. Needs the bases: home, data, SYS and their quoted forms
# qhome, qdata, qsys.
expand_pattern() {
    local pattern=$1 base qbase rest
    local -n result=$2
    result=()
    # shellcheck disable=SC2088 # literal "~/" of the catalogue
    case $pattern in
    '~/'*) base=$home qbase=$qhome rest=${pattern#'~/'} ;;
    '@data/'*) base=$data qbase=$qdata rest=${pattern#'@data/'} ;;
    /*) base=$SYS qbase=$qsys rest=${pattern#/} ;;
    *) return 0 ;;
    esac
    if [[ $rest == *'*'* ]]; then
        # Only a pattern with "*" is expanded: without one, bash would leave
        # the quoting backslashes of a home like "a[1]" in the word.
        local -a places=()
        local p IFS=
        shopt -s nullglob
        # shellcheck disable=SC2206 # the pattern is meant to expand
        places=($qbase/$rest)
        shopt -u nullglob
        for p in ${places[@]+"${places[@]}"}; do
            [ -e "$p" ] && [ ! -L "$p" ] && result+=("$p")
        done
    elif [ -e "$base/$rest" ] && [ ! -L "$base/$rest" ]; then
        result=("$base/$rest")
    fi
}

# Sets the bases expand_pattern needs.
data="" qhome="" qdata="" qsys=""
pattern_bases() {
    data_home
    glob_quote qhome "$home"
    glob_quote qdata "$data"
    glob_quote qsys "$SYS"
}

# known.rows: id, group, app, kind, risk, action, inside id, path, note
known_paths=()
add_known() { # id group app kind risk action inside-id path note
    has_break "$8" && return 0
    printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$@" >>"$W/known.rows"
    want_size "$8"
    known_paths+=("$8")
}

# Reads the catalogue: its places into known.rows, its tool folders into
# tool_folders. The fields are split at tabs by awk, so empty ones stay.
read_catalogue() {
    local record id group app kind risk action in pattern note extra p i
    local -a found=() rows=() places=()
    : >"$W/known.rows"
    tool_folders=()
    pattern_bases
    # Into a file: bash reads a pipe a byte at a time.
    awk -F'\t' '!/^#/ && NF { gsub(/\037/, " "); $1 = $1; print }' OFS='\037' "$CATALOGUE_FILE" >"$W/catalogue.rows"
    while IFS=$'\037' read -r record id group app kind risk action in pattern note extra; do
        case $record in
        place)
            [ -n "$note" ] && [ -z "$extra" ] || continue
            expand_pattern "$pattern" found
            for p in ${found[@]+"${found[@]}"}; do
                rows+=("$id"$'\037'"$group"$'\037'"$app"$'\037'"$kind"$'\037'"$risk"$'\037'"$action"$'\037'"$in"$'\037'"$note")
                places+=("$p")
            done
            ;;
        tool_folder)
            # shellcheck disable=SC2088 # literal "~/" of the catalogue
            case $id in '~/'?*) tool_folders+=("$home/${id#'~/'}") ;; esac
            ;;
        esac
    done <"$W/catalogue.rows"
    # The places as the executor reaches them, all resolved at once. A tool
    # folder keeps its own text too: the walk may have listed its files
    # under either.
    unlinked_paths places
    [ ${#places[@]} -eq 0 ] ||
    for i in "${!places[@]}"; do
        [ -n "${places[i]}" ] || continue
        IFS=$'\037' read -r id group app kind risk action in note <<<"${rows[i]}"
        add_known "$id" "$group" "$app" "$kind" "$risk" "$action" "$in" "${places[i]}" "$note"
    done
    local -a tools=(${tool_folders[@]+"${tool_folders[@]}"})
    unlinked_paths tools
    for p in ${tools[@]+"${tools[@]}"}; do [ -z "$p" ] || tool_folders+=("$p"); done
}

# Flatpak runtimes that no installed app uses. Only flatpak may remove them.
flatpak_unused() {
    local inst rt ref id point f
    local -a meta=() points=() more=()
    : >"$W/flatpak.used"
    # The runtimes and SDKs the installed apps name.
    shopt -s nullglob
    for inst in "$SYS/var/lib/flatpak" "$home/.local/share/flatpak"; do
        for f in "$inst"/app/*/*/*/active/metadata; do
            meta+=("$f")
        done
    done
    small_files meta
    [ ${#meta[@]} -eq 0 ] || sed -n 's/^\(runtime\|sdk\)=//p' -- "${meta[@]}" >"$W/flatpak.used" 2>/dev/null
    # Runtimes that fill an extension point of an app or of a runtime in use
    # (codecs, themes, drivers) are in use too.
    while IFS= read -r ref; do
        for inst in "$SYS/var/lib/flatpak" "$home/.local/share/flatpak"; do
            [ ! -e "$inst/runtime/$ref/active/metadata" ] || more+=("$inst/runtime/$ref/active/metadata")
        done
    done <"$W/flatpak.used"
    small_files more
    meta+=(${more[@]+"${more[@]}"})
    [ ${#meta[@]} -eq 0 ] || mapfile -t points < <(sed -n 's/^\[Extension \(.*\)\]$/\1/p' -- "${meta[@]}" 2>/dev/null)
    for inst in "$SYS/var/lib/flatpak" "$home/.local/share/flatpak"; do
        for rt in "$inst"/runtime/*/*/*; do
            [ -d "$rt" ] && [ ! -L "$rt" ] || continue
            ref=${rt#"$inst"/runtime/}
            id=${ref%%/*}
            # Locales, debug symbols and drivers follow the runtime they extend.
            case $id in *.Locale | *.Debug | *.Sources | *.GL.* | *.GL32.*) continue ;; esac
            ! grep -qxF -- "$ref" "$W/flatpak.used" || continue
            for point in ${points[@]+"${points[@]}"}; do
                if [ "$id" = "$point" ] || [ "${id#"$point".}" != "$id" ]; then continue 2; fi
            done
            add_known flatpak.unused_runtime system Flatpak sdk_runtime low open "" "$rt" \
                "A shared runtime that no installed app uses any more; flatpak uninstall --unused removes it."
        done
    done
    shopt -u nullglob
}

# Snap revisions kept beside the current one, for rolling back.
snap_revisions() {
    local snapfile base name rev current
    shopt -s nullglob
    for snapfile in "$SYS"/var/lib/snapd/snaps/*_*.snap; do
        base=${snapfile##*/}
        base=${base%.snap}
        name=${base%_*}
        rev=${base##*_}
        current=$(readlink -- "$SYS/snap/$name/current" 2>/dev/null) || continue
        [ -n "$current" ] && [ "$rev" != "$current" ] || continue
        add_known snap.old_revision system "$name" backup low open "" "$snapfile" \
            "An older version of this snap, kept for rolling back; snap remove --revision removes it."
    done
    shopt -u nullglob
}

# Swap files: the system needs them, listed so the space is explained.
swap_files() {
    local swaps=/proc/swaps line p type
    [ -z "$SYS" ] || swaps=$SYS/proc/swaps
    swap_lines=()
    ! readable_file "$swaps" || mapfile -t -s 1 swap_lines <"$swaps"
    for line in ${swap_lines[@]+"${swap_lines[@]}"}; do
        read -r p type _ <<<"$line"
        [ "$type" = file ] && [ -f "$SYS$p" ] && [ ! -L "$SYS$p" ] || continue
        add_known system.swap system "" system "" "" "" "$SYS$p" \
            "Space the system uses as memory when the memory is full; it is needed while swap is on."
    done
}

# iPhone and iPad backups, with what their Info.plist says.
# Values of property-list keys: for each file, one line "file<TAB>v1<US>v2..."
# (US the unit separator) with the text of the <string> or <date> right after
# each <key>; $1 is the keys, comma separated. The caller passes only regular
# files.
plist_read() {
    local keys=$1
    shift
    awk -v keys="$keys" '
        function flush(   i, v, r, j, t) {
            if (file == "") return
            r = ""
            for (i = 1; i <= nk; i++) {
                v = ""
                j = index(s, "<key>" K[i] "</key>")
                if (j) {
                    t = substr(s, j + length(K[i]) + 11)
                    if (match(t, /<(string|date)>[^<]*<\//) && substr(t, 1, RSTART - 1) !~ /[^ \t\r\n]/) {
                        v = substr(t, RSTART, RLENGTH - 2); sub(/^<[a-z]+>/, "", v)
                        gsub(/[\t\r\n\037]/, " ", v)
                        gsub(/&lt;/, "<", v); gsub(/&gt;/, ">", v); gsub(/&quot;/, "\"", v)
                        gsub(/&apos;/, "\047", v); gsub(/&amp;/, "\\&", v)
                    }
                }
                r = r (i > 1 ? "\037" : "") v
            }
            print file "\t" r
        }
        BEGIN { nk = split(keys, K, ",") }
        FNR == 1 { flush(); file = FILENAME; s = "" }
        { s = s $0 "\n" }
        END { flush() }' "$@" 2>/dev/null
}
ios_backups() {
    local b device product osv last lastdays t values
    local -a info=() backups=()
    : >"$W/ios.rows"
    shopt -s nullglob
    for b in "$home/Library/Application Support/MobileSync/Backup"/*; do
        [ -d "$b" ] && [ ! -L "$b" ] && ! has_break "$b" && backups+=("$b")
    done
    unlinked_paths backups
    for b in ${backups[@]+"${backups[@]}"}; do
        [ -n "$b" ] || continue
        info=("$b/Info.plist")
        small_files info
        device="" product="" osv="" last="" lastdays="" values=""
        if [ ${#info[@]} -gt 0 ]; then
            IFS=$'\t' read -r _ values < <(plist_read "Device Name,Product Type,Product Version,Last Backup Date" "${info[0]}")
            IFS=$'\037' read -r device product osv last <<<"${values-}"
            if [ -n "$last" ] && t=$(date -u -d "$last" +%s 2>/dev/null); then
                iso_time last "$t"
                lastdays=$(((now - t) / 86400))
                [ "$lastdays" -ge 0 ] || lastdays=0
            else
                last=""
            fi
        fi
        printf '%s\t%s\t%s\t%s\t%s\t%s\n' "$b" "$device" "$product" "$osv" "$last" "$lastdays" >>"$W/ios.rows"
        add_known system.ios_backups system "" backup high review "" "$b" \
            "A backup of a phone or tablet; without it, that device's data can't be restored from this computer."
    done
    shopt -u nullglob
    progress 80 "Looking at app data"
}

# --- apps ------------------------------------------------------------------------
# apps.rows: name, path, bundle id, version, last used, days, app store, size
# key (a path, or the package database's key into KB), kind, installation,
# package, package manager, icon

app_row() {
    printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$@" >>"$W/apps.rows"
}

iso_days() { # variable, epoch seconds: sets it to "ISO<TAB>days ago"
    local d=$(((now - $2) / 86400)) t
    [ "$d" -ge 0 ] || d=0
    iso_time t "$2"
    printf -v "$1" '%s\t%s' "$t" "$d"
}

declare -A app_by_id=()
# macOS-style app bundles, with what their Info.plist says.
app_bundles() {
    local app f values exe id version bundle_version name store used t
    local -a bundles=() plists=() exes=()
    local -A plist_of=() exe_of=() atime_of=()
    shopt -s nullglob nocaseglob
    for app in "$SYS"/Applications/*.app "$SYS"/Applications/*/*.app "$home"/Applications/*.app; do
        [ -d "$app" ] && [ ! -L "$app" ] && ! has_break "$app" && bundles+=("$app")
    done
    # awk stops at the first file it can't read, so only readable ones go in.
    for app in ${bundles[@]+"${bundles[@]}"}; do
        [ ! -e "$app/Contents/Info.plist" ] || plists+=("$app/Contents/Info.plist")
    done
    small_files plists
    if [ ${#plists[@]} -gt 0 ]; then
        while IFS=$'\t' read -r f values; do
            plist_of[${f%/Contents/Info.plist}]=$values
        done < <(plist_read CFBundleIdentifier,CFBundleShortVersionString,CFBundleVersion,CFBundleExecutable "${plists[@]}")
    fi
    # Last use: the executable's access time (listing the bundle, as the walk
    # does, touches the folder's own).
    for app in ${bundles[@]+"${bundles[@]}"}; do
        IFS=$'\037' read -r _ _ _ exe <<<"${plist_of[$app]-}"
        if [ -z "$exe" ] || [ ! -f "$app/Contents/MacOS/$exe" ]; then
            exe=""
            for f in "$app"/Contents/MacOS/*; do [ -f "$f" ] && exe=${f##*/} && break; done
        fi
        [ -z "$exe" ] || { exe_of[$app]=$app/Contents/MacOS/$exe; exes+=("$app/Contents/MacOS/$exe"); }
    done
    shopt -u nullglob nocaseglob
    if [ ${#exes[@]} -gt 0 ]; then
        while IFS=$'\t' read -r t f; do atime_of[$f]=$t; done < <(stat -c '%X	%n' -- "${exes[@]}" 2>/dev/null)
    fi
    for app in ${bundles[@]+"${bundles[@]}"}; do
        name=${app##*/}
        name=${name%.*}
        id="" version="" bundle_version=""
        IFS=$'\037' read -r id version bundle_version _ <<<"${plist_of[$app]-}"
        [ -n "$version" ] || version=$bundle_version
        store=false
        [ ! -e "$app/Contents/_MASReceipt" ] || store=true
        used=$'\t' t=""
        [ -z "${exe_of[$app]-}" ] || t=${atime_of[${exe_of[$app]}]-}
        [ -z "$t" ] || iso_days used "$t"
        app_row "$name" "$app" "$id" "$version" "$used" "$store" "$app" "" "" "" "" ""
        [ -z "$id" ] || app_by_id[$id]=$name
        want_size "$app"
    done
}

# The installed apps' desktop entries: the user's own, the system's, and
# those flatpak and snap export. One line per entry into desktop.rows, fields
# split by the unit separator: where (local or system), file id, program (the
# first word of Exec=, quoted or not), Name=, X-AppImage-Version= and
# StartupWMClass= of the main group. A text that is not UTF-8 is left empty.
# desktop.apps has the entries that show in the menu (applications, not
# NoDisplay or Hidden): file, file id, Name=, Icon=, program.
read_desktop_entries() {
    local f
    local -a local_entries=() system_entries=()
    shopt -s nullglob
    for f in "$home"/.local/share/applications/*.desktop; do
        readable_file "$f" && ! has_break "$f" && local_entries+=("$f")
    done
    for f in "$SYS"/usr/share/applications/*.desktop "$SYS"/usr/local/share/applications/*.desktop \
        "$SYS"/var/lib/flatpak/exports/share/applications/*.desktop \
        "$home"/.local/share/flatpak/exports/share/applications/*.desktop \
        "$SYS"/var/lib/snapd/desktop/applications/*.desktop; do
        readable_file "$f" && ! has_break "$f" && system_entries+=("$f")
    done
    shopt -u nullglob
    small_files local_entries
    small_files system_entries
    : >"$W/desktop.rows"
    : >"$W/desktop.apps"
    [ ${#local_entries[@]} -gt 0 ] || [ ${#system_entries[@]} -gt 0 ] || return 0
    AWK_SHOWN=$W/desktop.apps awk -v nlocal=${#local_entries[@]} '
        function valid(s) { return s ~ UTF8 ? s : "" }
        function flush() {
            if (id == "") return
            print (nfile <= nlocal ? "local" : "system") "\037" valid(id) "\037" prog "\037" valid(name) "\037" valid(version) "\037" valid(wm)
            if (app && !hidden && valid(id) != "" && file ~ UTF8)
                print file "\037" id "\037" valid(name) "\037" valid(icon) "\037" prog > shown
        }
        BEGIN {
            shown = ENVIRON["AWK_SHOWN"]
            c = "[\200-\277]"
            UTF8 = "^([\001-\177]|[\302-\337]" c "|\340[\240-\277]" c "|[\341-\354\356\357]" c c \
                "|\355[\200-\237]" c "|\360[\220-\277]" c c "|[\361-\363]" c c c "|\364[\200-\217]" c c ")*$"
        }
        FNR == 1 { flush(); nfile++
                   prog = name = version = wm = icon = ""; app = hidden = 0
                   file = FILENAME; id = FILENAME; sub(/.*\//, "", id); sub(/\.desktop$/, "", id)
                   gsub(/[\t\r\n\037]/, " ", id) }
        /^\[/ { main = ($0 == "[Desktop Entry]"); next }
        !main { next }
        # Tabs and unit separators would move the texts into other fields.
        { gsub(/[\t\r\037]/, " ") }
        /^Exec=/ && prog == "" { e = substr($0, 6)
            if (e ~ /^"/) { e = substr(e, 2); sub(/".*/, "", e) } else sub(/[ \t].*/, "", e)
            prog = e }
        /^Name=/ && name == "" { name = substr($0, 6) }
        /^Icon=/ && icon == "" { icon = substr($0, 6) }
        /^Type=Application *$/ { app = 1 }
        /^(NoDisplay|Hidden)=true *$/ { hidden = 1 }
        /^X-AppImage-Version=/ && version == "" { version = substr($0, 20) }
        /^StartupWMClass=/ && wm == "" { wm = substr($0, 16) }
        END { flush() }' ${local_entries[@]+"${local_entries[@]}"} ${system_entries[@]+"${system_entries[@]}"} \
        >"$W/desktop.rows" 2>/dev/null
}

# SHOWN[file]: "file id<US>Name=<US>Icon=" of each entry that shows in the menu.
declare -A SHOWN=()
read_shown_entries() {
    local f id n icon prog
    while IFS=$'\037' read -r f id n icon prog; do
        SHOWN[$f]=$id$'\037'$n$'\037'$icon
    done <"$W/desktop.apps"
}

# SEEN[desktop id]: when the desktop last saw the app's windows, in seconds
# since 1970, as GNOME Shell records it. Linux keeps no other record of when
# an app was opened, so apps it doesn't name have no date.
declare -A SEEN=()
read_app_usage() {
    local f=$home/.local/share/gnome-shell/application_state id t
    readable_file "$f" || return 0
    while IFS=$'\t' read -r id t; do
        SEEN[$id]=$t
    done < <(awk '/<application / {
            id = $0; t = $0
            if (!sub(/.*[ \t]id="/, "", id) || !sub(/".*/, "", id) || id !~ /\.desktop$/) next
            if (!sub(/.*[ \t]last-seen="/, "", t) || !sub(/".*/, "", t) || t !~ /^[0-9]+$/ || length(t) > 12) next
            sub(/\.desktop$/, "", id)
            if (id !~ /[\t\037]/) print id "\t" t
        }' "$f" 2>/dev/null)
}

# Sets the variable named by $1 to "ISO<TAB>days" of the desktop id $2's last
# use, or to an empty pair.
seen_days() {
    local t=${SEEN[$2]-}
    printf -v "$1" '\t'
    [ -z "$t" ] || iso_days "$1" "$t"
}

# True when the file $1 holds the AppImage signature: an ELF with the
# AppImage type bytes ("AI" and 1 or 2 at offset 8), or an ELF that is also
# an ISO 9660 image (the older form). Its name proves nothing.
appimage_signature() {
    local head iso
    head=$(LC_ALL=C od -An -tx1 -N11 -- "$1" 2>/dev/null | tr -d ' \n')
    case $head in 7f454c46????????41490[12]) return 0 ;; 7f454c46*) ;; *) return 1 ;; esac
    iso=$(LC_ALL=C od -An -tx1 -j32769 -N5 -- "$1" 2>/dev/null | tr -d ' \n')
    [ "$iso" = 4344303031 ]
}

# AppImages: those the user's own desktop entries start, wherever they lie
# in the home, and those in ~/Applications; named by their entry. Only real
# ones that are the user's: a regular file with the signature, reached
# without a link on the way, outside the Trash and outside any personal store.
appimages() {
    local app name id n version t used where prog icon data
    local -a found=() real=()
    local -A entry_of=() listed=()
    while IFS=$'\037' read -r where id prog n version _; do
        [ "$where" = local ] && [ -n "$prog" ] && [ -z "${entry_of[$prog]+x}" ] || continue
        entry_of[$prog]=$id$'\037'$n$'\037'$version
        # Only a plain path inside the home: "/../" could lead out of it.
        case ${prog,,} in */../* | */./* | *//*) continue ;; "${home,,}"/*.appimage) ;; *) continue ;; esac
        inside "$prog" "$home" && found+=("$prog")
    done <"$W/desktop.rows"
    shopt -s nullglob nocaseglob
    found+=("$home"/Applications/*.appimage "$home"/Applications/*/*.appimage)
    shopt -u nullglob nocaseglob
    data_home
    for app in ${found[@]+"${found[@]}"}; do
        [ -z "${listed[$app]+x}" ] && [ -f "$app" ] && [ ! -L "$app" ] && ! has_break "$app" || continue
        listed[$app]=1
        ! linked_below_home "$app" && ! inside "$app" "$data/Trash" &&
            ! inside "$app" "$home/.local/share/Trash" && appimage_signature "$app" || continue
        real+=("$app")
    done
    [ ${#real[@]} -gt 0 ] || return 0
    read_stores
    mapfile -t real < <(printf '%s\n' "${real[@]}" | AWK_W=$W AWK_HOME=$home awk "$stores_awk"'
        BEGIN { HOME = ENVIRON["AWK_HOME"]; load_stores(ENVIRON["AWK_W"]) }
        verdict($0) == "" { print }')
    for app in ${real[@]+"${real[@]}"}; do
        name=${app##*/}
        name=${name%.*}
        id="" version="" icon=""
        if [ -n "${entry_of[$app]+x}" ]; then
            IFS=$'\037' read -r id n version <<<"${entry_of[$app]}"
            [ -z "$n" ] || name=$n
            [ -z "$id" ] || icon=${SHOWN[$home/.local/share/applications/$id.desktop]-}
            icon=${icon##*$'\037'}
        fi
        t=$(stat -c %X -- "$app" 2>/dev/null) && [ -n "$t" ] || continue # gone since it was listed
        iso_days used "$t"
        app_row "$name" "$app" "$id" "$version" "$used" false "$app" appimage "" "" "" "$icon"
        want_size "$app"
    done
}

# Sets the variable named by $1 to the icon an Icon= value $3 names: a name
# is looked for among the icons the flatpak installation $2 exports, which
# the desktop's own theme folders may not include.
flatpak_icon() {
    local icon_file=$3 size
    case $3 in "" | */*) ;; *)
        for size in scalable/apps/$3.svg 512x512/apps/$3.png 256x256/apps/$3.png \
            128x128/apps/$3.png 64x64/apps/$3.png 48x48/apps/$3.png; do
            if readable_file "$2/exports/share/icons/hicolor/$size"; then
                icon_file=$2/exports/share/icons/hicolor/$size
                break
            fi
        done
        ;;
    esac
    printf -v "$1" '%s' "$icon_file"
}

# Flatpak apps of both installations that have a menu entry: their size is
# the app's folder (the deploys flatpak uninstall removes).
flatpak_apps() {
    local where inst d id entry n icon active used
    for where in system user; do
        inst=$SYS/var/lib/flatpak
        [ "$where" = system ] || inst=$home/.local/share/flatpak
        shopt -s nullglob
        for d in "$inst"/app/*; do
            [ -d "$d" ] && [ ! -L "$d" ] && ! has_break "$d" || continue
            id=${d##*/}
            active=("$d"/*/*/active)
            [ ${#active[@]} -gt 0 ] || continue
            entry=${SHOWN[$inst/exports/share/applications/$id.desktop]-}
            [ -n "$entry" ] || continue
            IFS=$'\037' read -r _ n icon <<<"$entry"
            flatpak_icon icon "$inst" "$icon"
            seen_days used "$id"
            app_row "${n:-$id}" "$d" "$id" "" "$used" false "$d" flatpak "$where" "$id" "" "$icon"
            want_size "$d"
        done
        shopt -u nullglob
    done
}

# Snaps with a menu entry: the current revision, its size the .snap file it
# is mounted from.
snap_apps() {
    local link name rev f entry id n icon version line snapfile used
    shopt -s nullglob
    for link in "$SYS"/snap/*/current; do
        [ -L "$link" ] || continue
        name=${link%/current}
        name=${name##*/}
        has_break "$name" && continue
        rev=$(readlink -- "$link" 2>/dev/null) && [ -n "$rev" ] && [ "${rev#*/}" = "$rev" ] || continue
        entry=""
        for f in "$SYS/var/lib/snapd/desktop/applications/${name}_$name.desktop" \
            "$SYS/var/lib/snapd/desktop/applications/${name}_"*.desktop; do
            entry=${SHOWN[$f]-}
            [ -z "$entry" ] || break
        done
        [ -n "$entry" ] || continue
        IFS=$'\037' read -r id n icon <<<"$entry"
        version=""
        if readable_file "$SYS/snap/$name/current/meta/snap.yaml"; then
            while IFS= read -r line; do
                case $line in version:*)
                    version=${line#version:}
                    version=${version# }
                    version=${version#[\"\']}
                    version=${version%[\"\']}
                    break
                    ;;
                esac
            done <"$SYS/snap/$name/current/meta/snap.yaml"
        fi
        snapfile=$SYS/var/lib/snapd/snaps/${name}_$rev.snap
        if [ -f "$snapfile" ] && [ ! -L "$snapfile" ]; then
            want_size "$snapfile"
        else
            snapfile="" # no size rather than a guess
        fi
        seen_days used "$id"
        app_row "${n:-$name}" "$SYS/snap/$name" "$id" "$version" "$used" false "$snapfile" snap "" "$name" "" "$icon"
    done
    shopt -u nullglob
}

# What the package database says of the packages that own the system's
# menu entries: PKG_OWNER[entry path as the database names it] = package,
# PKG_KB[package] (its size in KiB, exact) and PKG_VERSION[package], for
# installed packages only; PKG_MANAGER is the tool that removes them.
declare -A PKG_OWNER=() PKG_KB=() PKG_VERSION=()
PKG_MANAGER=""

# dpkg's database: the file lists of info/, then the status file's
# Installed-Size (KiB) and Version.
dpkg_owners() {
    local status=$SYS/var/lib/dpkg/status line list rel pkg size version
    local -a lists=()
    shopt -s nullglob
    lists=("$SYS"/var/lib/dpkg/info/*.list)
    shopt -u nullglob
    [ ${#lists[@]} -gt 0 ] || return 0
    # "…/info/NAME[:ARCH].list:/usr/share/applications/x.desktop"
    while IFS= read -r line; do
        list=${line%%.list:/*}
        rel=${line#"$list".list:}
        pkg=${list##*/}
        pkg=${pkg%%:*}
        [ -n "${PKG_OWNER[$rel]+x}" ] || PKG_OWNER[$rel]=$pkg
    done < <(grep -sHxF -f "$W/pkg.wanted" -- "${lists[@]}")
    [ ${#PKG_OWNER[@]} -gt 0 ] || return 0
    printf '%s\n' "${PKG_OWNER[@]}" >"$W/pkg.names"
    while IFS=$'\t' read -r pkg size version; do
        PKG_KB[$pkg]=$size
        PKG_VERSION[$pkg]=$version
    done < <(awk -F': ' '
        FILENAME == ARGV[1] { want[$0] = 1; next }
        function flush() {
            if (pkg in want && installed && !(pkg in seen)) { seen[pkg] = 1; print pkg "\t" size "\t" version }
            pkg = size = version = ""; installed = 0
        }
        /^$/ { flush(); next }
        /^Package: / { pkg = $2 }
        /^Status: .* installed$/ { installed = 1 }
        /^Installed-Size: [0-9]+$/ { size = $2 }
        /^Version: / { version = substr($0, 10) }
        END { flush() }' "$W/pkg.names" "$status" 2>/dev/null)
    PKG_MANAGER=dpkg
    [ ! -x "$SYS/usr/bin/apt" ] || PKG_MANAGER=apt
}

# rpm's database is not text: rpm itself lists every package's files with the
# package's name, size (bytes) and version, once.
rpm_owners() {
    local rpm rel pkg size version
    local -a root=()
    tool_path rpm rpm || return 0
    [ -z "$SYS" ] || root=(--root "$SYS")
    while IFS=$'\t' read -r rel pkg size version; do
        [ -n "${PKG_OWNER[$rel]+x}" ] || PKG_OWNER[$rel]=$pkg
        PKG_KB[$pkg]=$size
        PKG_VERSION[$pkg]=$version
    done < <(timeout 30 "$rpm" ${root[@]+"${root[@]}"} -qa \
        --qf '[%{FILENAMES}\t%{NAME}\t%{SIZE}\t%{VERSION}-%{RELEASE}\n]' 2>/dev/null |
        awk -F'\t' 'FILENAME == ARGV[1] { want[$0] = 1; next }
            NF == 4 && ($1 in want) && $3 ~ /^[0-9]+$/ && $2 ~ /^[A-Za-z0-9+._-]+$/ {
                # KiB with the fraction kept: 1024 divides exactly.
                printf "%s\t%s\t%.10f\t%s\n", $1, $2, $3 / 1024, $4 }' "$W/pkg.wanted" -)
    PKG_MANAGER=rpm
    if [ -x "$SYS/usr/bin/dnf" ]; then
        PKG_MANAGER=dnf
    elif [ -x "$SYS/usr/bin/zypper" ]; then
        PKG_MANAGER=zypper
    fi
}

# Apps of the distribution's packages: the system's menu entries that an
# installed package owns, one row per package, its size the database's
# (kept in KB under "package:NAME"). Without a database nothing is listed.
package_apps() {
    local f pkg rel size id n icon used
    local -A done_pkg=()
    : >"$W/pkg.wanted"
    for f in "${!SHOWN[@]}"; do
        case $f in "$SYS"/usr/share/applications/*) printf '%s\n' "${f#"$SYS"}" >>"$W/pkg.wanted" ;; esac
    done
    [ -s "$W/pkg.wanted" ] || return 0
    if readable_file "$SYS/var/lib/dpkg/status"; then
        dpkg_owners
    elif [ -d "$SYS/var/lib/rpm" ] || [ -d "$SYS/usr/lib/sysimage/rpm" ]; then
        rpm_owners
    fi
    [ ${#PKG_OWNER[@]} -gt 0 ] || return 0
    # In path order, so the same scan gives the same entry for a package.
    while IFS= read -r rel; do
        pkg=${PKG_OWNER[$rel]}
        [ -n "${PKG_VERSION[$pkg]+x}" ] && [ -z "${done_pkg[$pkg]+x}" ] || continue
        done_pkg[$pkg]=1
        f=$SYS$rel
        [ -n "${SHOWN[$f]+x}" ] || continue
        IFS=$'\037' read -r id n icon <<<"${SHOWN[$f]}"
        size=""
        if [ -n "${PKG_KB[$pkg]}" ]; then
            size=package:$pkg
            KB[$size]=${PKG_KB[$pkg]}
        fi
        seen_days used "$id"
        app_row "${n:-$pkg}" "$f" "$id" "${PKG_VERSION[$pkg]}" "$used" false "$size" package "" "$pkg" "$PKG_MANAGER" "$icon"
    done < <(printf '%s\n' "${!PKG_OWNER[@]}" | sort)
}

find_apps() {
    : >"$W/apps.rows"
    app_bundles
    read_desktop_entries
    read_shown_entries
    read_app_usage
    appimages
    flatpak_apps
    snap_apps
    package_apps
}

# --- Library folders -----------------------------------------------------------------
# lib.rows: list, path, name, apple, matched app, orphan guess, the folder's number

# Folders of the desktop, the session and the system, and the program's own
# (desktop.tsv beside the script, the table the program's path rule reads
# too): never offered. linux_system_names matches their names in lower case.
DESKTOP_FILE=${CATALOGUE_FILE%/catalogue.tsv}/desktop.tsv
[ "$DESKTOP_FILE" != "${CATALOGUE_FILE}/desktop.tsv" ] || DESKTOP_FILE=./desktop.tsv
linux_system_names=''
read_desktop_folders() {
    [ -z "$linux_system_names" ] || return 0
    readable_file "$DESKTOP_FILE" || fail "the table of the desktop's folders $DESKTOP_FILE is missing" 1
    linux_system_names=$(awk -F'\t' '
        /^#/ || NF != 2 || $2 == "" || $2 ~ /\// || ($1 != "desktop" && $1 != "program") { next }
        { r = tolower($2); gsub(/[][\\.^$+?(){}|]/, "\\\\&", r); gsub(/\*/, ".*", r); all = all (all == "" ? "" : "|") r }
        END { print "^(" all ")$" }' "$DESKTOP_FILE")
}
mac_system_names='^(com\.apple\..*|group\.com\.apple\..*|Apple|AddressBook|CallHistoryDB|CallHistoryTransactions|CloudDocs|CrashReporter|DiskImages|Dock|FileProvider|Knowledge|MobileSync|SyncServices|iCloud|icdd|identityservicesd|networkserviceproxy|AppStore|Accounts|ContextStoreAgent|homeenergyd|Quillmoor|.*\.com\.apple\..*)$'


# The apps' folders, classified by one awk over one listing: a bash loop
# costs about half a millisecond a folder, and a home may hold tens of
# thousands. Each list of lib.rows is a folder's sub-folders (no links, no
# hidden ones), in byte order:
#   ~/.local/share, ~/.config   application_support; an app's data when an
#                               installed app's desktop entry names it
#   ~/.var/app                  application_support; a flatpak app's data,
#                               left behind when the app isn't installed
#   ~/.cache                    caches
#   ~/Library/...               on a Mac-style home: Application Support,
#                               Containers, Group Containers, Caches
# The folders of the desktop and the system are marked "apple" (never
# offered). A folder reached through a link on the way is listed under the
# path the executor reaches, and not at all when that lies outside the home.
# Every path listed goes to want.lib, for its size.
library_folders() {
    local d i
    local -a bases=() lists=() views=() installed=()
    local -A used=()
    : >"$W/lib.rows"
    : >"$W/want.lib"
    read_desktop_folders
    layout=linux
    [ -d "$home/Library" ] && layout=mac
    bases=("$home/.local/share" "$home/.config" "$home/.var/app" "$home/.cache")
    lists=(app app flatpak caches)
    if [ "$layout" = mac ]; then
        bases+=("$home/Library/Application Support" "$home/Library/Containers"
            "$home/Library/Group Containers" "$home/Library/Caches")
        lists+=(application_support containers group_containers caches)
    fi
    local -a linked=()
    for d in "${bases[@]}"; do ! linked_below_home "$d" || linked+=("$d"); done
    resolve_paths ${linked[@]+"${linked[@]}"}
    for i in "${!bases[@]}"; do
        view_of "${bases[i]}"
        # A folder listed once, by the first list that names it.
        if [ -z "$view" ] || [ -n "${used[$view]+x}" ] || [ ! -d "$view" ]; then
            views+=("")
            continue
        fi
        used[$view]=1
        views+=("$view")
    done
    shopt -s nullglob
    for d in "$SYS"/var/lib/flatpak/app/* "$home"/.local/share/flatpak/app/*; do
        [ ! -d "$d" ] || installed+=("${d##*/}")
    done
    shopt -u nullglob
    local numbered="" apps="" flatpaks="" id
    local -a starts=()
    for i in "${!views[@]}"; do
        [ -n "${views[i]}" ] || continue
        numbered+=$i$'\t'${views[i]}$'\n'
        starts+=("${views[i]}")
    done
    [ -n "$numbered" ] || return 0
    for id in "${!app_by_id[@]}"; do apps+=$id$'\n'; done
    [ ${#installed[@]} -eq 0 ] || printf -v flatpaks '%s\n' "${installed[@]}"
    # Names with a tab or a line break are left out. The rows end with their
    # folder's number, to be sorted by it, then by path: each folder's list
    # in byte order, as a glob lists it.
    # A folder that can't be read has no known size: it is left out.
    find "${starts[@]}" -mindepth 1 -maxdepth 1 -type d -readable -executable ! -name '.*' \
        ! -name $'*[\t\n\r]*' -printf '%H\t%p\n' 2>/dev/null |
        AWK_HOME=$home AWK_LAYOUT=$layout AWK_LISTS="${lists[*]}" AWK_APPS=$apps AWK_FLATPAKS=$flatpaks \
            AWK_LINUX=$linux_system_names AWK_MAC=$mac_system_names AWK_W=$W AWK_LISTED=$numbered awk -F'\t' '
            BEGIN {
                home = ENVIRON["AWK_HOME"]; mac = (ENVIRON["AWK_LAYOUT"] == "mac"); W = ENVIRON["AWK_W"]
                linux_re = ENVIRON["AWK_LINUX"]; mac_re = ENVIRON["AWK_MAC"]
                split(ENVIRON["AWK_LISTS"], list, " ")
                n = split(ENVIRON["AWK_LISTED"], a, "\n")
                for (i = 1; i < n; i++) { t = index(a[i], "\t"); number[substr(a[i], t + 1)] = substr(a[i], 1, t - 1) }
                n = split(ENVIRON["AWK_APPS"], a, "\n"); for (i = 1; i < n; i++) app_id[a[i]] = 1
                n = split(ENVIRON["AWK_FLATPAKS"], a, "\n"); for (i = 1; i < n; i++) flatpak[a[i]] = 1
            }
            # Names an installed app s data folder may have, in lower case,
            # each with the app s name: the entry s file id, its last dotted
            # part, StartupWMClass, the program s file name and Name=.
            FILENAME != "-" {
                split($0, f, "\037"); id = f[2]; prog = f[3]; name = f[4]; wm = f[6]
                label = (name != "" ? name : id)
                if (label == "") next
                sub(/.*\//, "", prog)
                # Launchers that start other programs name no app.
                if (prog ~ /^(env|flatpak|snap|sh|bash)$/) prog = ""
                last = id; sub(/.*\./, "", last)
                k[1] = id; k[2] = last; k[3] = wm; k[4] = prog; k[5] = name
                for (i = 1; i <= 5; i++) {
                    if (k[i] == "") continue
                    key = tolower(k[i])
                    if (!(key in app_key)) app_key[key] = label
                }
                next
            }
            $1 in number {
                at = number[$1]; kind = list[at + 1]; p = $2
                name = p; sub(/.*\//, "", name)
                apple = "false"
                # The dot-folders hold the Linux desktop s own folders whatever the layout.
                if (mac && name ~ mac_re) apple = "true"
                else if (p != home "/Library" && index(p, home "/Library/") != 1 && tolower(name) ~ linux_re) apple = "true"
                matched = ""; orphan = ""
                if (kind == "app") {
                    kind = "application_support"
                    if (tolower(name) in app_key && tolower(name) !~ linux_re) { matched = app_key[tolower(name)]; orphan = "false" }
                } else if (kind == "flatpak") {
                    kind = "application_support"
                    if (name in flatpak) { matched = name; orphan = "false" } else orphan = "true"
                } else if (kind == "containers" || kind == "group_containers") {
                    # A container named after an installed app belongs to it: not left behind.
                    if (name in app_id) { matched = name; orphan = "false" }
                }
                print kind "\t" p "\t" name "\t" apple "\t" matched "\t" orphan "\t" at
                print p > (W "/want.lib")
            }' "$W/desktop.rows" - |
        sort -t$'\t' -k7,7n -k2,2 >"$W/lib.rows"
}

# --- caches apps keep outside the caches folder -------------------------------------
# appcache.rows: path, name, owner, area
app_caches() {
    local d id owner i
    local -a found=() named=()
    : >"$W/appcache.rows"
    shopt -s nullglob
    # Named by the path found, listed under the path the executor reaches.
    for d in "$home"/.var/app/*/cache; do
        [ -d "$d" ] && [ ! -L "$d" ] && ! has_break "$d" && found+=("$d")
    done
    named=(${found[@]+"${found[@]}"})
    unlinked_paths found
    [ ${#found[@]} -eq 0 ] ||
    for i in "${!found[@]}"; do
        d=${found[i]}
        [ -n "$d" ] || continue
        id=${named[i]%/cache}
        id=${id##*/}
        printf '%s\t%s\t%s\t%s\n' "$d" "$id" "$id" flatpak >>"$W/appcache.rows"
        want_size "$d"
    done
    found=()
    for d in "$home/Library/Containers"/*/Data/Library/Caches; do
        [ -d "$d" ] && [ ! -L "$d" ] && ! has_break "$d" && found+=("$d")
    done
    named=(${found[@]+"${found[@]}"})
    unlinked_paths found
    [ ${#found[@]} -eq 0 ] ||
    for i in "${!found[@]}"; do
        d=${found[i]}
        [ -n "$d" ] || continue
        id=${named[i]%/Data/Library/Caches}
        id=${id##*/}
        [[ $id =~ $mac_system_names ]] && continue
        owner=${app_by_id[$id]-}
        printf '%s\t%s\t%s\t%s\n' "$d" "$id" "${owner:-$id}" container >>"$W/appcache.rows"
        want_size "$d"
    done
    shopt -u nullglob
    progress 85 "Looking for project files"
}

# --- personal stores ---------------------------------------------------------------
# Where apps keep the user's own data and logins (stores.tsv beside the
# script, the table the program's path rule reads too). Nothing in a store,
# above it or below it is listed as a Library folder, an App caches part, a
# large file or a project artifact. A folder that holds a store is listed
# only through the re-creatable parts the table names. An app folder or cache
# the table doesn't name is judged by the files it holds, at any depth: a
# store file keeps it out, a login keeps a cache out and makes an app folder
# likely personal, and so does a database of the user's own things
# (docs/linux.md has the rule).
#
# A home may hold tens of thousands of app folders: every path is judged
# with a few hash lookups in awk, never a process or a bash loop per path.

STORES_FILE=${CATALOGUE_FILE%/catalogue.tsv}/stores.tsv
[ "$STORES_FILE" != "${CATALOGUE_FILE}/stores.tsv" ] || STORES_FILE=./stores.tsv

# File names that make a folder likely personal and a cache never offered:
# browsers' and Electron apps' logins, cookies and form data, keys,
# certificates and tokens. "*" only in front.
LOGIN_NAMES=('Login Data' 'Login Data For Account' 'Cookies' 'Web Data' 'logins.json' 'key4.db'
    'key3.db' 'cookies.sqlite' 'signons.sqlite' 'places.sqlite' 'formhistory.sqlite'
    'credentials' 'credentials.json' 'credentials.toml' 'token' 'tokens.json' 'stored_tokens'
    'access_token' 'auth.json' 'oauth_creds.json' '.netrc' '.git-credentials' '.pgpass'
    'id_rsa' 'id_ed25519' 'id_ecdsa' 'id_dsa' '*.keystore' '*.jks' '*.p12' '*.pfx' '*.keys'
    '*.pem' '*.key')
# Bundles of public certificates that tools carry along: nobody's login.
CA_BUNDLES='cacert.pem ca-bundle.pem ca-certificates.pem cacerts.pem'
# Files read as databases whatever their size; any other file of an app
# folder is read when its size is a whole number of pages (a multiple of
# 512 bytes, as every SQLite file's is) and it begins with the SQLite header.
DB_EXTENSIONS='db sqlite sqlite3 db3 anki2 anki21 anki21b vscdb aup3'
# Tables of a database that hold what people wrote, said, saved, rated or
# signed in with, optionally with "table" after the name ("TagTable").
PERSONAL_TABLES='messages?|conversations?|chats?|contacts?|cookies|logins?|credentials?|accounts?|passwords?|secrets?|tokens?|moz_places|moz_cookies|urls|visits|history|bookmarks?|notes?|cards?|revlog|review_?logs?|tags?|events?|calendars?|emails?|mails?|threads?|attachments?|wallets?|transactions?|playlists?|ratings?|autosave|keys'

# stores.pat: home-relative pattern, except, app; stores.names: file name
# pattern, app; stores.parts: the re-creatable parts of folders that hold a
# store.
read_stores() {
    readable_file "$STORES_FILE" || fail "the table of personal stores $STORES_FILE is missing" 1
    AWK_W=$W awk -F'\t' '
        function rel(w) { return w ~ /^~\/./ ? substr(w, 3) : "" }
        BEGIN { W = ENVIRON["AWK_W"]; printf "" > (W "/stores.pat"); printf "" > (W "/stores.names"); printf "" > (W "/stores.parts") }
        /^#/ || NF != 4 || $3 == "" || $4 == "" { next }
        $1 == "path" && rel($4) != "" { print rel($4) "\t\t" $3 > (W "/stores.pat") }
        $1 == "cache_part" && rel($4) != "" { print rel($4) > (W "/stores.parts") }
        $1 == "flatpak" && $4 !~ /\// { print ".var/app/" $4 "/*\tcache\t" $3 > (W "/stores.pat") }
        $1 == "snap" && $4 !~ /\// { print "snap/" $4 "/*/*\t.cache\t" $3 > (W "/stores.pat") }
        $1 == "file" && $4 !~ /\// { print $4 "\t" $3 > (W "/stores.names") }' "$STORES_FILE"
}

# The awk functions that judge a path against the table, built into lookups
# once: load_stores(W) reads it, verdict(p) is "store" for a store, a path
# inside one or a store file, "holder" for a folder that holds a store, else
# "". Places are indexed by their literal head (the components before the
# first "*"), so a path costs one lookup per component; HOLDS has every
# proper prefix of a head. name_class(name) is "store", "login" or "" for a
# file name: exact names and "*SUFFIX" patterns by lookup, other globs by a
# regular expression each.
stores_awk='
function add_name(pat, cls,   r) {
    if (index(pat, "*") == 0) { if (!(pat in NAME_EXACT)) NAME_EXACT[pat] = cls; return }
    r = substr(pat, 2)
    if (substr(pat, 1, 1) == "*" && index(r, "*") == 0) {
        if (!(r in NAME_SUFFIX)) NAME_SUFFIX[r] = cls
        SUFFIX_LEN[length(r)] = 1
        return
    }
    r = pat; gsub(/[][\\.^$+?(){}|\/]/, "\\\\&", r); gsub(/\*/, ".*", r)
    NGLOB++; NAME_GLOB[NGLOB] = "^" r "$"; GLOB_CLASS[NGLOB] = cls
}
function name_class(name,   c, L, n, s, j) {
    c = (name in NAME_EXACT) ? NAME_EXACT[name] : ""
    if (c == "store") return c
    n = length(name)
    for (L in SUFFIX_LEN)
        if (L + 0 <= n && ((s = substr(name, n - L + 1)) in NAME_SUFFIX)) {
            if (NAME_SUFFIX[s] == "store") return "store"
            c = NAME_SUFFIX[s]
        }
    for (j = 1; j <= NGLOB; j++)
        if (name ~ NAME_GLOB[j]) { if (GLOB_CLASS[j] == "store") return "store"; c = GLOB_CLASS[j] }
    return c
}
function load_stores(W,   line, f, q, n, k, i, head, pre) {
    while ((getline line < (W "/stores.pat")) > 0) {
        split(line, f, "\t"); n++
        k = split(f[1], q, "/"); K[n] = k; EX[n] = f[2]
        for (i = 1; i <= k; i++) PQ[n, i] = q[i]
        head = ""
        for (i = 1; i <= k && q[i] != "*"; i++) head = (i == 1 ? q[1] : head "/" q[i])
        HEADLEN[n] = i - 1
        BYHEAD[head] = ((head in BYHEAD) ? BYHEAD[head] " " : "") n
        pre = ""
        for (i = 1; i < HEADLEN[n]; i++) { pre = (i == 1 ? q[1] : pre "/" q[i]); HOLDS[pre] = 1 }
    }
    close(W "/stores.pat")
    while ((getline line < (W "/stores.names")) > 0) { split(line, f, "\t"); add_name(f[1], "store") }
    close(W "/stores.names")
}
function place_verdict(j, c, nc,   i, k) {
    k = K[j]
    for (i = HEADLEN[j] + 1; i <= k && i <= nc; i++) if (PQ[j, i] != "*" && PQ[j, i] != c[i]) return ""
    if (nc >= k) return (EX[j] == "" || c[k] != EX[j]) ? "store" : ""
    return nc >= 2 ? "holder" : ""
}
function verdict(p,   name, rel, c, nc, k, key, ids, m, t, v, held) {
    name = p; sub(/.*\//, "", name)
    if (name_class(name) == "store") return "store"
    if (index(p, HOME "/") != 1) return ""
    rel = substr(p, length(HOME) + 2)
    nc = split(rel, c, "/")
    held = (nc >= 2 && (rel in HOLDS)) ? "holder" : ""
    key = ""
    for (k = 0; k <= nc; k++) {
        if (k > 0) key = (k == 1 ? c[1] : key "/" c[k])
        if (!(key in BYHEAD)) continue
        m = split(BYHEAD[key], ids, " ")
        for (t = 1; t <= m; t++) {
            v = place_verdict(ids[t] + 0, c, nc)
            if (v == "store") return v
            if (v != "") held = v
        }
    }
    return held
}
# The verdict of a path, also by the way the home names it: an app folder
# reached through a linked ~/.cache or ~/.config is listed under its real
# path, and the table names it under the linked one. ALIAS[view] = named.
function judged(p,   v, w, a) {
    v = verdict(p)
    if (v == "store") return v
    for (a in ALIAS)
        if (p == a || index(p, a "/") == 1) {
            w = verdict(ALIAS[a] substr(p, length(a) + 1))
            if (w == "store") return w
            if (w != "") v = w
        }
    return v
}
function load_aliases(text,   n, i, l, t) {
    n = split(text, l, "\n")
    for (i = 1; i <= n; i++) if ((t = index(l[i], "\t")) > 1) ALIAS[substr(l[i], 1, t - 1)] = substr(l[i], t + 1)
}'

# The app folder bases that are reached through a link, "view<TAB>named"
# lines into store_aliases, for judged().
store_aliases=""
find_store_aliases() {
    local b
    local -a linked=()
    store_aliases=""
    for b in "$home/.local/share" "$home/.config" "$home/.var/app" "$home/.cache"; do
        ! linked_below_home "$b" || linked+=("$b")
    done
    [ ${#linked[@]} -gt 0 ] || return 0
    resolve_paths "${linked[@]}"
    for b in "${linked[@]}"; do
        view_of "$b"
        [ -z "$view" ] || [ "$view" = "$b" ] || store_aliases+=$view$'\t'$b$'\n'
    done
}

# Leaves out of the rows file $1 the rows whose path (column $2) is a store,
# lies in one or holds one. With $3, the dropped paths go to that file.
drop_personal_rows() {
    [ -s "$1" ] || return 0
    LC_ALL=C AWK_W=$W AWK_HOME=$home AWK_DROPPED=${3-} AWK_ALIASES=$store_aliases awk -F'\t' -v col="$2" "$stores_awk"'
        BEGIN { HOME = ENVIRON["AWK_HOME"]; dropped = ENVIRON["AWK_DROPPED"]; load_stores(ENVIRON["AWK_W"]); load_aliases(ENVIRON["AWK_ALIASES"]) }
        { v = judged($col); if (v == "") { print; next } if (dropped != "") print v "\t" $col > dropped }
    ' "$1" >"$1.kept" && mv -f -- "$1.kept" "$1"
}

# The folders listed so far, judged by what they hold (see the top of this
# section). Runs once the Library folders and the app caches are listed.
withhold_personal_stores() {
    local p d name matched n
    read_stores
    find_store_aliases
    : >"$W/lib.dropped"
    drop_personal_rows "$W/appcache.rows" 1
    drop_personal_rows "$W/lib.rows" 2 "$W/lib.dropped"
    # A folder that holds a store: the re-creatable parts the table names
    # in it instead, when they are no store and hold none themselves.
    LC_ALL=C AWK_W=$W AWK_HOME=$home AWK_ALIASES=$store_aliases awk -F'\t' "$stores_awk"'
        BEGIN { HOME = ENVIRON["AWK_HOME"]; load_stores(ENVIRON["AWK_W"]); load_aliases(ENVIRON["AWK_ALIASES"]) }
        FILENAME == ARGV[1] { part[HOME "/" $0] = 1; next }
        $1 == "holder" { for (q in part) if (index(q, $2 "/") == 1 && judged(q) == "") print q "\t" $2 }
    ' "$W/stores.parts" "$W/lib.dropped" | LC_ALL=C sort >"$W/parts.rows"
    while IFS=$'\t' read -r d p; do
        [ -d "$d" ] && [ ! -L "$d" ] || continue
        printf 'caches\t%s\t%s\tfalse\t\t\n' "$d" "${p##*/}" >>"$W/lib.rows"
        want_size "$d"
    done <"$W/parts.rows"

    # Large files: never a store, nor anything inside one.
    drop_personal_rows "$W/large.tsv" 1
    read -r large_count large_bytes < <(awk -F'\t' '{ n++; b += $2 } END { printf "%.0f %.0f\n", n, b }' "$W/large.tsv")

    # The app folders and caches left, to look into: each once (a Flatpak's
    # cache lies in its app folder).
    # dirs.all has them all, to tell which one a file found belongs to.
    AWK_HOME=$home AWK_ALIASES=$store_aliases AWK_W=$W awk -F'\t' '
        function linux_app_folder(p,   i) {
            for (i = 1; i <= nb; i++) if (index(p, base[i] "/") == 1) return 1
            return 0
        }
        BEGIN {
            h = ENVIRON["AWK_HOME"]; W = ENVIRON["AWK_W"]
            nb = split(h "/.config\n" h "/.local/share\n" h "/.var/app\n" h "/.cache", base, "\n")
            n = split(ENVIRON["AWK_ALIASES"], a, "\n")
            for (i = 1; i <= n; i++) if ((t = index(a[i], "\t")) > 1) base[++nb] = substr(a[i], 1, t - 1)
            apps = W "/dirs.apps"; caches = W "/dirs.caches"; all = W "/dirs.all"
            printf "" > apps; printf "" > caches; printf "" > all
        }
        FILENAME == ARGV[1] {
            if ($4 == "true" || !linux_app_folder($2)) next
            if ($1 == "application_support") { print $2 > apps; app[$2] = 1 } else print $2 > caches
            print $2 > all
            next
        }
        {
            print $1 > all
            p = $1; sub(/\/[^\/]*$/, "", p)
            if (!(p in app)) print $1 > caches
        }
    ' "$W/lib.rows" "$W/appcache.rows"
    : >"$W/personal.hits"
    [ -s "$W/dirs.apps" ] || [ -s "$W/dirs.caches" ] || return 0
    # One pass over what they hold, at any depth: in app folders every file
    # with its size and the folders named User or globalStorage, in caches
    # the file names alone. Names with a tab or a line break are left out
    # with all below them.
    local bad=$'*[\t\n\r]*'
    {
        [ ! -s "$W/dirs.apps" ] || tr '\n' '\0' <"$W/dirs.apps" |
            find -files0-from - \( -name "$bad" -prune \) -o \
                \( -type d \( -name User -o -name globalStorage \) -printf 'D\t0\t%p\n' \) -o \
                \( -type f -printf 'F\t%s\t%p\n' \) 2>/dev/null
        [ ! -s "$W/dirs.caches" ] || tr '\n' '\0' <"$W/dirs.caches" |
            find -files0-from - \( -name "$bad" -prune \) -o \( -type f -printf 'C\t0\t%p\n' \) 2>/dev/null
    } | LC_ALL=C AWK_W=$W AWK_LOGINS="$(printf '%s\n' "${LOGIN_NAMES[@]}")" AWK_CA=$CA_BUNDLES \
        AWK_EXT=$DB_EXTENSIONS awk -F'\t' "$stores_awk"'
        BEGIN {
            W = ENVIRON["AWK_W"]; load_stores(W)
            n = split(ENVIRON["AWK_LOGINS"], a, "\n"); for (i = 1; i <= n; i++) if (a[i] != "") add_name(a[i], "login")
            n = split(ENVIRON["AWK_CA"], a, " "); for (i = 1; i <= n; i++) ca[a[i]] = 1
            n = split(ENVIRON["AWK_EXT"], a, " "); for (i = 1; i <= n; i++) ext[a[i]] = 1
            hits = W "/personal.hits"; dbs = W "/personal.dbs.in"; heads = W "/personal.heads.in"
            printf "" > hits; printf "" > dbs; printf "" > heads
        }
        {
            p = substr($0, length($1) + length($2) + 3)
            name = p; sub(/.*\//, "", name)
            if ($1 == "D") {
                parent = substr(p, 1, length(p) - length(name) - 1)
                if (name == "globalStorage") {
                    if (parent ~ /\/User$/) print "db\t" parent > hits
                    beside_gs[parent] = 1
                } else beside_user[parent] = 1
                next
            }
            c = name_class(name)
            if (c == "login" && (name in ca)) c = ""
            if (c != "") { print c "\t" p > hits; next }
            if ($1 != "F") next
            e = name; if (sub(/.*\./, "", e) && (e in ext)) { print p > dbs; next }
            if ($2 >= 512 && $2 % 512 == 0) print p > heads
        }
        END { for (d in beside_gs) if (d in beside_user) print "db\t" d "/User" > hits }'

    # Databases: files whose header is SQLite's join the named ones; the
    # first 64 KB of each hold its table definitions, and a NeDB collection
    # is a line of JSON with an "_id" per document.
    if [ -s "$W/personal.heads.in" ]; then
        tr '\n' '\0' <"$W/personal.heads.in" | xargs -0 -r head -v -c 16 -- 2>/dev/null | tr -d '\000' |
            LC_ALL=C awk '
                FILENAME == ARGV[1] { asked[$0] = 1; next }
                /^==> .* <==$/ { file = substr($0, 5, length($0) - 8); first = (file in asked); next }
                first { if (index($0, "SQLite format 3") == 1) print file; first = 0 }' "$W/personal.heads.in" - >>"$W/personal.dbs.in"
    fi
    if [ -s "$W/personal.dbs.in" ]; then
        tr '\n' '\0' <"$W/personal.dbs.in" | xargs -0 -r head -v -c 65536 -- 2>/dev/null | tr -d '\000' |
            LC_ALL=C awk -v tables="$PERSONAL_TABLES" '
                BEGIN { re = "create table( if not exists)? [\"`[]?(main\\.)?(" tables ")(table)?[^a-z0-9_.]" }
                FILENAME == ARGV[1] { asked[$0] = 1; next }
                # A header line only for a file asked for: the text of one
                # file cannot speak for another.
                /^==> .* <==$/ && (substr($0, 5, length($0) - 8) in asked) { file = substr($0, 5, length($0) - 8); start = 1; next }
                start {
                    start = 0; kind[file] = ""
                    if (index($0, "SQLite format 3") == 1) kind[file] = "sqlite"
                    else if ($0 ~ /^\{.*"_id":/) {
                        # A NeDB collection, unless it keeps a cache.
                        name = file; sub(/.*\//, "", name)
                        if (tolower(name) !~ /cache/) { print "db\t" file; seen[file] = 1 }
                        next
                    }
                }
                kind[file] == "sqlite" && !(file in seen) && tolower($0) ~ re { seen[file] = 1; print "db\t" file }
            ' "$W/personal.dbs.in" - >>"$W/personal.hits"
    fi

    # Each folder with the most telling of what it holds: a store file, then
    # a login, then a database of the user's own things.
    LC_ALL=C AWK_HITS=$W/personal.hits awk '
        BEGIN { rank["store"] = 3; rank["login"] = 2; rank["db"] = 1 }
        FILENAME == ENVIRON["AWK_HITS"] { hit[++n] = $0; next }
        { d[$0] = 1 }
        END {
            for (i = 1; i <= n; i++) {
                t = hit[i]; sub(/\t.*/, "", t); p = substr(hit[i], length(t) + 2)
                while (p ~ /\// && !(p in d)) sub(/\/[^\/]*$/, "", p)
                if ((p in d) && rank[t] > rank[best[p]]) best[p] = t
            }
            for (p in best) print best[p] "\t" p
        }' "$W/personal.hits" "$W/dirs.all" >"$W/personal.verdicts"

    : >"$W/likely.rows"
    # Withheld: folders holding a store file, caches holding a login. App
    # folders holding a login, and app folders and caches holding a database
    # of the user's own things: likely personal, offered only when picked.
    AWK_V=$W/personal.verdicts AWK_LIKELY=$W/likely.rows awk -F'\t' '
        FILENAME == ENVIRON["AWK_V"] { v[$2] = $1; next }
        !($2 in v) { print; next }
        v[$2] == "store" || ($1 == "caches" && v[$2] == "login") { next }
        { print $2 "\t" $3 "\t" $5 >> ENVIRON["AWK_LIKELY"] }
    ' "$W/personal.verdicts" "$W/lib.rows" >"$W/lib.rows.kept"
    mv -f -- "$W/lib.rows.kept" "$W/lib.rows"
    AWK_V=$W/personal.verdicts AWK_LIKELY=$W/likely.rows awk -F'\t' '
        FILENAME == ENVIRON["AWK_V"] { v[$2] = $1; next }
        !($1 in v) { print; next }
        v[$1] == "db" { print $1 "\t" $2 "\t" >> ENVIRON["AWK_LIKELY"] }
    ' "$W/personal.verdicts" "$W/appcache.rows" >"$W/appcache.rows.kept"
    mv -f -- "$W/appcache.rows.kept" "$W/appcache.rows"
    # One id each: entries sharing an id are told apart by a path suffix,
    # and "notes data: .config" says less than "notes data".
    n=0
    while IFS=$'\t' read -r p name matched; do
        n=$((n + 1))
        add_known "personal.likely_$n" apps "${matched:-$name}" app_data high review "" "$p" \
            "Holds a database or a sign-in of its app, so it likely keeps your own messages, notes or logins. Open the app to remove what you don't need, or look inside first."
    done <"$W/likely.rows"
}

# Project artifacts inside a store or above one are not the project's to rebuild.
withhold_personal_artifacts() {
    local kb
    drop_personal_rows "$W/artifacts.rows" 2
    artifact_count=0 artifact_bytes=0
    while IFS=$'\t' read -r _ _ kb _; do
        artifact_count=$((artifact_count + 1)) artifact_bytes=$((artifact_bytes + kb))
    done <"$W/artifacts.rows"
}

# Proof that a folder named like a tool's output is that tool's: a complete
# Python environment (its pyvenv.cfg and its interpreter) in a project, a
# build folder that CMake, Meson, Gradle or a Python build made.
is_python_env() { # folder
    local f
    [ -f "$1/pyvenv.cfg" ] && { [ -e "$1/bin/python" ] || [ -L "$1/bin/python" ]; } || return 1
    for f in pyproject.toml setup.py setup.cfg requirements.txt Pipfile poetry.lock uv.lock \
        tox.ini manage.py .python-version; do
        [ -f "${1%/*}/$f" ] && return 0
    done
    return 1
}
is_tool_build() { # folder
    local proj=${1%/*} f
    [ -f "$1/CMakeCache.txt" ] || [ -d "$1/meson-private" ] && return 0
    for f in build.gradle build.gradle.kts settings.gradle settings.gradle.kts; do
        [ -f "$proj/$f" ] && return 0
    done
    if [ -f "$proj/setup.py" ] || [ -f "$proj/pyproject.toml" ]; then
        for f in "$1"/lib "$1"/lib.* "$1"/bdist.*; do [ -d "$f" ] && return 0; done
    fi
    return 1
}

# --- tools that answer for themselves ----------------------------------------------------
# Asked only when their own service already runs, never started here, and
# given 5 seconds.

declare -A running=()
running_read=""
daemon_running() { # process names
    local f c n
    if [ -z "$running_read" ]; then
        running_read=1
        for f in "$SYS"/proc/[0-9]*/comm; do
            [ -f "$f" ] || continue
            { read -r c <"$f"; } 2>/dev/null || continue
            running[$c]=1
        done
    fi
    # The kernel keeps the first 15 bytes of a process's name.
    for n in "$@"; do [ -z "${running[${n:0:15}]+x}" ] || return 0; done
    return 1
}

# Sets the variable named by $1 to the program $2 found on the caller's PATH.
tool_path() {
    local dir
    local -a dirs=()
    IFS=: read -ra dirs <<<"$TOOL_PATH"
    for dir in ${dirs[@]+"${dirs[@]}"}; do
        [ -n "$dir" ] && [ -f "$dir/$2" ] && [ -x "$dir/$2" ] || continue
        printf -v "$1" '%s' "$dir/$2"
        return 0
    done
    return 1
}

# docker.rows: volume name, number of containers that use it.
# ollama.rows: model names as "ollama rm" takes them.
ask_tools() {
    local docker volumes mounts ollama models
    has_docker="" has_ollama=""
    if tool_path docker docker && daemon_running dockerd com.docker.backend; then
        if volumes=$(timeout 5 "$docker" volume ls -q 2>/dev/null) &&
            mounts=$(timeout 5 "$docker" ps -a --no-trunc --format '{{.Mounts}}' 2>/dev/null); then
            has_docker=1
            # One line per container with the names it mounts, comma separated.
            awk 'FILENAME == ARGV[1] { gsub(/ /, ""); n = split($0, a, ","); for (i = 1; i <= n; i++) if (a[i] != "") links[a[i]]++; next }
                NF && !seen[$1]++ { printf "%s\t%d\n", $1, links[$1] }' \
                <(printf '%s\n' "$mounts") <(printf '%s\n' "$volumes") >"$W/docker.rows"
        fi
    fi
    if tool_path ollama ollama && daemon_running ollama; then
        if models=$(timeout 5 "$ollama" list 2>/dev/null); then
            has_ollama=1
            printf '%s\n' "$models" | awk 'NR > 1 && NF { print $1 }' >"$W/ollama.rows"
        fi
    fi
    progress 90 "Adding up what was found"
}

# --- areas -----------------------------------------------------------------------------

# area id, path, bytes (any may be computed later)
area_paths=()
add_area() {
    printf '%s\t%s\t%s\n' "$1" "$2" "$3" >>"$W/areas.tsv"
    [ -z "$2" ] || area_paths+=("$2")
}

# An area for a folder that exists and was measured. A folder that holds a
# home has no area: an area never includes a home.
area_if() { # id path
    [ -d "$2" ] && [ -z "${HOLDER[$2]+x}" ] && [ -z "${AUTOMOUNT[$2]+x}" ] || return 0
    # An unreadable folder's size is unknown (the walk counts only its own
    # entry): listing it would show a wrong one.
    [ -r "$2" ] && [ -x "$2" ] || return 0
    bytes_into "$2"
    [ -n "$bytes" ] || return 0
    add_area "$1" "$2" "$bytes"
}

list_areas() {
    local h p rest apps_kb apps_n apps_path swap_kb swap_n swap_path swaps kb a type sys_kb id b line
    : >"$W/areas.tsv"
    area_if home "$home"
    for h in ${other_homes[@]+"${other_homes[@]}"}; do area_if other_user "$h"; done
    area_if opt "$SYS/opt"
    area_if usr_local "$SYS/usr/local"
    area_if srv "$SYS/srv"
    area_if tmp "$SYS/tmp"
    area_if var_tmp "$var/tmp"
    area_if system_logs "$var/log"
    area_if var_cache "$var/cache"
    area_if docker "$var/lib/docker"
    # App stores outside the home folder count as Applications.
    apps_kb=0 apps_n=0 apps_path=""
    for p in "$SYS/snap" "$var/lib/snapd" "$var/lib/flatpak" "$SYS/Applications"; do
        [ -d "$p" ] && [ -n "${KB[$p]-}" ] || continue
        apps_kb=$((apps_kb + KB[$p])) apps_n=$((apps_n + 1)) apps_path=$p
    done
    if [ "$apps_n" -gt 0 ]; then
        [ "$apps_n" -eq 1 ] || apps_path=""
        add_area applications "$apps_path" $((apps_kb * 1024))
    fi
    # The rest of /var/lib, without the parts listed above.
    if [ -d "$var/lib" ] && [ -n "${KB[$var/lib]-}" ]; then
        rest=${KB[$var/lib]}
        for p in "$var/lib/docker" "$var/lib/snapd" "$var/lib/flatpak"; do
            rest=$((rest - ${KB[$p]:-0}))
        done
        [ "$rest" -ge 0 ] || rest=0
        add_area var_lib "$var/lib" $((rest * 1024))
    fi
    area_if system_library "$SYS/Library"
    area_if users_shared "$SYS/Users/Shared"

    # Swap files on the home's volume that no area above holds already.
    swap_kb=0 swap_n=0 swap_path=""
    if [ -r "$SYS/proc/swaps" ] || [ -r /proc/swaps ]; then
        swaps=/proc/swaps
        [ -z "$SYS" ] || swaps=$SYS/proc/swaps
        while read -r p type _; do
            [ "$type" = file ] || continue
            p=$SYS$p
            [ -f "$p" ] || continue
            [ "$(stat -c %d -- "$p")" = "$home_dev" ] || continue
            for a in "${area_paths[@]}"; do inside "$p" "$a" && continue 2; done
            kb=${KB[$p]:-0}
            swap_kb=$((swap_kb + kb)) swap_n=$((swap_n + 1)) swap_path=$p
        done < <(printf '%s\n' ${swap_lines[@]+"${swap_lines[@]}"})
    fi
    if [ "$swap_n" -gt 0 ]; then
        [ "$swap_n" -eq 1 ] || swap_path=""
        add_area swap_and_sleepimage "$swap_path" $((swap_kb * 1024))
    fi

    # The system itself: /usr without /usr/local (listed as its own area), and
    # /boot when it lies on the home's volume.
    system_bytes=""
    if [ -n "${KB[$SYS/usr]-}" ]; then
        sys_kb=$((KB[$SYS/usr] - ${KB[$SYS/usr/local]:-0}))
        if [ -n "${KB[$SYS/boot]-}" ] && [ "${boot_dev-}" = "$home_dev" ]; then
            sys_kb=$((sys_kb + KB[$SYS/boot]))
        fi
        system_bytes=$((sys_kb * 1024))
    fi

    unattributed=""
    if [ -n "$used_bytes" ]; then
        unattributed=$used_bytes
        while IFS= read -r line; do
            b=${line##*$'\t'}
            [ -z "$b" ] || unattributed=$((unattributed - b))
        done <"$W/areas.tsv"
        [ -z "$system_bytes" ] || unattributed=$((unattributed - system_bytes))
        [ "$unattributed" -ge 0 ] || unattributed=0
    fi
    # The system areas close the top folders.
    while IFS=$'\t' read -r id p b; do
        case $id in home | other_user) continue ;; esac
        [ -z "$p" ] || printf '%s\t%s\n' "$p" "$b"
    done <"$W/areas.tsv" >>"$W/top.tsv"

}

# --- project artifacts -----------------------------------------------------------------
# From the folders already measured: anything deeper and smaller than the
# walk lists is too small to matter. Tools' own folders (the home's
# dot-folders, a Library) are not projects.
find_artifacts() {
    local p name kb o proj type f t i days
    local -a art_paths=() art_types=() art_kb=() projects=()
    local -A project_newest=() seen_project=()
    : >"$W/artifacts.rows"
    art_paths=() art_types=() art_kb=()
    while IFS=$'\t' read -r p name kb; do
        # Only the outermost: node_modules inside node_modules belongs to it.
        for o in ${art_paths[@]+"${art_paths[@]}"}; do inside "$p" "$o" && continue 2; done
        [ -d "$p" ] && [ ! -L "$p" ] || continue # gone since the walk
        proj=${p%/*}
        type=""
        case $name in
        node_modules) [ -f "$proj/package.json" ] && type=node_modules ;;
        .venv | venv | env) is_python_env "$p" && type=python_venv ;;
        target) [ -f "$proj/Cargo.toml" ] && type=rust_target ;;
        .gradle)
            for f in build.gradle build.gradle.kts settings.gradle settings.gradle.kts; do
                [ -f "$proj/$f" ] && type=gradle_project_cache && break
            done
            ;;
        build) is_tool_build "$p" && type=build_output ;;
        esac
        [ -n "$type" ] || continue
        art_paths+=("$p") art_types+=("$type") art_kb+=("$kb")
    done <"$W/artifact.candidates"

    # Each project's own newest change, its rebuildable folders left out: one
    # listing of all the project folders.
    if [ ${#art_paths[@]} -gt 0 ]; then
        projects=()
        for p in "${art_paths[@]}"; do
            [ -n "${seen_project[${p%/*}]+x}" ] && continue
            seen_project[${p%/*}]=1
            projects+=("${p%/*}")
        done
        while IFS=$'\t' read -r t proj; do
            project_newest[$proj]=$t
        done < <(find "${projects[@]}" -mindepth 1 -maxdepth 1 ! -name node_modules ! -name .venv \
            ! -name venv ! -name env ! -name target ! -name .gradle ! -name build \
            -printf '%T@\t%h\n' 2>/dev/null |
            awk -F'\t' '{ t = int($1); h = substr($0, length($1) + 2); if (!(h in m) || t > m[h]) m[h] = t }
                END { for (h in m) print m[h] "\t" h }')
    fi
    artifact_count=0 artifact_bytes=0
    [ ${#art_paths[@]} -eq 0 ] ||
    for i in "${!art_paths[@]}"; do
        p=${art_paths[i]}
        days=""
        t=${project_newest[${p%/*}]-}
        if [ -n "$t" ]; then
            days=$(((now - t) / 86400))
            [ "$days" -ge 0 ] || days=0
        fi
        printf '%s\t%s\t%s\t%s\n' "${art_types[i]}" "$p" $((art_kb[i] * 1024)) "$days"
    done | sort -t$'\t' -k3,3nr -k2,2 >"$W/artifacts.rows"
    for kb in ${art_kb[@]+"${art_kb[@]}"}; do
        artifact_count=$((artifact_count + 1)) artifact_bytes=$((artifact_bytes + kb * 1024))
    done


}

# known.tsv: catalog_id group app kind risk action path bytes modified_days_ago inside note
list_known() {
    local p
    # kb.tsv: path, KB of every place looked up.
    { cat "$W/found.lib" && for p in "${!KB[@]}"; do printf '%s\t%s\n' "$p" "${KB[$p]}"; done; } >"$W/kb.tsv"

    # Modification times of the known places; a place without one vanished.
    : >"$W/known.mtime"
    [ ${#known_paths[@]} -eq 0 ] || stat -c '%Y	%n' -- "${known_paths[@]}" >"$W/known.mtime" 2>/dev/null
    # known.tsv: catalog_id group app kind risk action path bytes modified_days_ago inside note
    awk -F'\t' -v now="$now" '
        FILENAME == ARGV[1] { kb[substr($0, 1, length($0) - length($NF) - 1)] = $NF; next }
        FILENAME == ARGV[2] { t[substr($0, length($1) + 2)] = $1; next }
        FILENAME == ARGV[3] { k = kb[$8]; rows[++n] = $0 "\t" (k == "" ? "" : sprintf("%.0f", k * 1024)); id[n] = $1; path[n] = $8; next }
        END {
            for (i = 1; i <= n; i++) {
                if (!(path[i] in t)) continue
                split(rows[i], f, "\t")
                # The folder of the named id that holds this place.
                in_ = ""
                if (f[7] != "")
                    for (j = 1; j <= n; j++)
                        if (id[j] == f[7] && index(path[i], path[j] "/") == 1) { in_ = path[j]; break }
                d = int((now - t[path[i]]) / 86400); if (d < 0) d = 0
                printf "%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%d\t%s\t%s\n", f[1], f[2], f[3], f[4], f[5], f[6], f[8], f[10], d, in_, f[9]
            }
        }' "$W/kb.tsv" "$W/known.mtime" "$W/known.rows" >"$W/known.tsv"




}

# --- host ----------------------------------------------------------------------

read_host() {
    local line key value name=""
    os_version=""
    if readable_file /etc/os-release; then
        # Read, never run: the values of PRETTY_NAME or NAME.
        while IFS= read -r line || [ -n "$line" ]; do
            key=${line%%=*}
            value=${line#*=}
            value=${value#[\"\']}
            value=${value%[\"\']}
            case $key in PRETTY_NAME) os_version=$value ;; NAME) name=$value ;; esac
        done </etc/os-release
        [ -n "$os_version" ] || os_version=$name
    fi
    model=""
    ! readable_file /sys/class/dmi/id/product_name ||
        { read -r -n 200 model </sys/class/dmi/id/product_name; } 2>/dev/null || true
    # The account name; none for an account the system has no name for.
    user=$(id -un 2>/dev/null) || user=""

    [ "$scan_mode" = walked ] || notes+=("Sizes were measured by the scanner itself.")
    local unreadable
    unreadable=$(unreadable_note "$permission_errors")
    [ -z "$unreadable" ] || notes+=("$unreadable")

    finished=$EPOCHSECONDS
    finished_at=""
    iso_time finished_at "$finished"
    progress 95 "Writing the report"
}

# --- the report ----------------------------------------------------------------

field() { # key json-value: one plan line for a member, nothing when the value is empty
    [ -n "$2" ] || return 0
    printf 'R\t%s"%s":%s\n' "$sep" "$1" "$2"
    sep=","
}
str_field() {
    [ -n "$2" ] || return 0
    json_str "$2"
    field "$1" "$json"
}

# The report is written from a plan, one line per piece, by one awk:
#   R<TAB>text       the text as it is (the scanner's own JSON)
#   L<TAB>file<TAB>columns[<TAB>filter column<TAB>value]
#                    a JSON array of objects, one per line of the TSV file
#   O<TAB>file<TAB>columns
#                    one object from the file's first line
# Columns are key:type:field, comma separated; types s (text), i (integer),
# b (true/false); field is the TSV column, or B and a column for the bytes
# of the path in that column. An empty or malformed value leaves its key
# out; a line that isn't valid UTF-8 is left out of a list, and in an object
# only the field is.
render_plan() {
    AWK_KBFILE=$W/kb.tsv awk -F'\t' '
    function esc(s,   n, a, i, r, c) {
        if (index(s, "\\")) { n = split(s, a, "\\"); r = a[1]; for (i = 2; i <= n; i++) r = r "\\\\" a[i]; s = r }
        if (index(s, "\"")) { n = split(s, a, "\""); r = a[1]; for (i = 2; i <= n; i++) r = r "\\\"" a[i]; s = r }
        if (s ~ /[\001-\037]/) {
            for (c = 1; c < 32; c++) {
                if (!index(s, C[c])) continue
                n = split(s, a, C[c]); r = a[1]
                for (i = 2; i <= n; i++) r = r sprintf("\\u%04x", c) a[i]
                s = r
            }
        }
        return s
    }
    # One object from the fields f of a line (split at tabs).
    function object(f,   i, v, m, obj, k) {
        obj = ""
        for (i = 1; i <= ncol; i++) {
            if (F[i] ~ /^B/) { k = KB[f[substr(F[i], 2) + 0]]; v = (k == "" ? "" : sprintf("%.0f", k * 1024)) }
            else v = f[F[i] + 0]
            if (v == "") continue
            if (T[i] == "s") { if (v ~ /[\200-\377]/ && v !~ UTF8) continue; v = "\"" esc(v) "\"" }
            else if (T[i] == "i") { if (v !~ /^-?[0-9]+$/) continue }
            else if (T[i] == "b") { if (v != "true" && v != "false") continue }
            obj = obj (obj == "" ? "" : ",") "\"" K[i] "\":" v
        }
        return "{" obj "}"
    }
    function columns(spec,   a, i, kt) {
        ncol = split(spec, a, ",")
        for (i = 1; i <= ncol; i++) { split(a[i], kt, ":"); K[i] = kt[1]; T[i] = kt[2]; F[i] = kt[3] }
    }
    BEGIN {
        kbfile = ENVIRON["AWK_KBFILE"]
        for (i = 1; i < 32; i++) C[i] = sprintf("%c", i)
        c = "[\200-\277]"
        UTF8 = "^([\001-\177]|[\302-\337]" c "|\340[\240-\277]" c "|[\341-\354\356\357]" c c \
            "|\355[\200-\237]" c "|\360[\220-\277]" c c "|[\361-\363]" c c c "|\364[\200-\217]" c c ")*$"
        # Paths hold no tab: the size is after the first.
        while ((getline line < kbfile) > 0) {
            t = index(line, "\t")
            KB[substr(line, 1, t - 1)] = substr(line, t + 1)
        }
        close(kbfile)
    }
    $1 == "R" { printf "%s", substr($0, 3); next }
    $1 == "O" {
        columns($3); done = 0
        if ((getline line < $2) > 0) { split(line, f, "\t"); printf "%s", object(f); done = 1 }
        close($2)
        if (!done) printf "{}"
        next
    }
    $1 == "L" {
        columns($3); fcol = $4 + 0; fval = $5; first = 1
        printf "["
        while ((getline line < $2) > 0) {
            # The cheap test first: most lines of a shared file are for another list.
            split(line, f, "\t")
            if (fcol && f[fcol] != fval) continue
            if (line ~ /[\200-\377]/ && line !~ UTF8) continue
            printf "%s\n%s", (first ? "" : ","), object(f); first = 0
        }
        close($2)
        printf "]"
    }'
}

write_report() {
    local sep n lib=path:s:2,name:s:3,bytes:i:B2,apple:b:4,matched_app:s:5,orphan_guess:b:6
    plan_raw() { printf 'R\t%s\n' "$1"; }
    sep=""
    plan_raw '{'
    str_field schema "$SCHEMA"
    plan_raw ',"scanner":{'
    sep=""
    str_field version "$SCANNER_VERSION"
    str_field mode "$scan_mode"
    str_field started_at "$started_at"
    str_field finished_at "$finished_at"
    field duration_seconds $((finished - now))
    plan_raw '},"host":'
    printf '%s\t%s\t%s\t%s\n' "${os_version//[$'\t\n\r']/ }" "${model//[$'\t\n\r']/ }" \
        "${user//[$'\t\n\r']/ }" "$home" >"$W/host.rows"
    # The system's version under its own key: the distribution on Linux.
    printf 'O\t%s\t%s\n' "$W/host.rows" linux_version:s:1,model:s:2,user:s:3,home:s:4
    plan_raw ',"access":{'
    sep=""
    field full_disk_access true
    field permission_errors "$permission_errors"
    plan_raw '},"disk":{'
    sep=""
    field total_bytes "$total_bytes"
    field used_bytes "$used_bytes"
    field free_bytes "$free_bytes"
    field system_volume_used_bytes "$system_bytes"
    plan_raw '},"areas":'
    printf 'L\t%s\t%s\n' "$W/areas.tsv" area:s:1,path:s:2,bytes:i:3
    [ -z "$unattributed" ] || plan_raw ",\"unattributed_bytes\":$unattributed"
    plan_raw ',"top_folders":'
    printf 'L\t%s\t%s\n' "$W/top.tsv" path:s:1,bytes:i:2
    plan_raw ',"big_dirs":'
    printf 'L\t%s\t%s\n' "$W/bigdirs.tsv" path:s:1,bytes:i:2
    plan_raw ",\"large_files\":{\"count\":$large_count,\"bytes\":$large_bytes,\"items\":"
    printf 'L\t%s\t%s\n' "$W/large.tsv" path:s:1,bytes:i:2,type:s:3,modified_days_ago:i:4,accessed_days_ago:i:5
    plan_raw '},"known":'
    printf 'L\t%s\t%s\n' "$W/known.tsv" catalog_id:s:1,group:s:2,app:s:3,kind:s:4,risk:s:5,action:s:6,path:s:7,bytes:i:8,modified_days_ago:i:9,inside:s:10,note:s:11
    plan_raw ',"library":{"application_support":'
    printf 'L\t%s\t%s\t1\t%s\n' "$W/lib.rows" "$lib" application_support
    if [ "$layout" = mac ]; then
        plan_raw ',"containers":'
        printf 'L\t%s\t%s\t1\t%s\n' "$W/lib.rows" "$lib" containers
        plan_raw ',"group_containers":'
        printf 'L\t%s\t%s\t1\t%s\n' "$W/lib.rows" "$lib" group_containers
    fi
    plan_raw ',"caches":'
    printf 'L\t%s\t%s\t1\t%s\n' "$W/lib.rows" "$lib" caches
    plan_raw '},"app_caches":'
    printf 'L\t%s\t%s\n' "$W/appcache.rows" path:s:1,name:s:2,owner:s:3,area:s:4,bytes:i:B1
    plan_raw ",\"project_artifacts\":{\"count\":$artifact_count,\"bytes\":$artifact_bytes,\"items\":"
    printf 'L\t%s\t%s\n' "$W/artifacts.rows" type:s:1,path:s:2,bytes:i:3,project_modified_days_ago:i:4
    plan_raw '},"apps":'
    printf 'L\t%s\t%s\n' "$W/apps.rows" name:s:1,path:s:2,bundle_id:s:3,version:s:4,last_used:s:5,last_used_days_ago:i:6,app_store:b:7,bytes:i:B8,kind:s:9,installation:s:10,package:s:11,package_manager:s:12,icon:s:13
    if [ "$layout" = mac ]; then
        plan_raw ',"ios_backups":'
        printf 'L\t%s\t%s\n' "$W/ios.rows" path:s:1,device_name:s:2,product_type:s:3,os_version:s:4,last_backup:s:5,last_backup_days_ago:i:6,bytes:i:B1
    fi
    if [ -n "$has_docker" ]; then
        plan_raw ',"docker":{"volumes":'
        printf 'L\t%s\t%s\n' "$W/docker.rows" name:s:1,links:i:2
        plan_raw '}'
    fi
    if [ -n "$has_ollama" ]; then
        plan_raw ',"ollama_models":'
        printf 'L\t%s\t%s\n' "$W/ollama.rows" model:s:1
    fi
    plan_raw ',"notes":['
    sep=""
    for n in ${notes[@]+"${notes[@]}"}; do
        json_str "$n"
        plan_raw "$sep$json"
        sep=","
    done
    plan_raw ']}'
}


# Written in the scratch folder beside F, then renamed into place.
finish_report() {
    { write_report | render_plan && echo; } >"$W/report.json" || fail "can't write $out" 1
    mv -fT -- "$W/report.json" "$out" || fail "can't write $out" 1
    progress 100 "Done"
}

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
