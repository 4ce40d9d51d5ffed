# shellcheck shell=bash
# Part of scan.sh, sourced by it: see docs/scanner.md.
# The scanner's arguments, its helpers for paths, links and small files, the
# checks on the home, and the folders to measure (the walk spec).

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

# An awk function, put before a program that needs it: utf8(s) is whether s
# is valid UTF-8 (other bytes would name another file once decoded). awk sees
# bytes here (LC_ALL=C), so the expression spells out the encoding's ranges.
utf8_awk='
function utf8(s,   c) {
    if (s !~ /[\200-\377]/) return 1
    if (UTF8_RE == "") {
        c = "[\200-\277]"
        UTF8_RE = "^([\001-\177]|[\302-\337]" c "|\340[\240-\277]" c "|[\341-\354\356\357]" c c \
            "|\355[\200-\237]" c "|\360[\220-\277]" c c "|[\361-\363]" c c c "|\364[\200-\217]" c c ")*$"
    }
    return s ~ UTF8_RE
}'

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
    listing_directives
}
