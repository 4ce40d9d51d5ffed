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
# The script only reads the disk. Its one write is the report, made as a
# private temporary file beside F and renamed into place, plus a private
# scratch folder beside F that is removed on exit.
#
# Exit status: 0 on success, 2 for bad arguments, 1 when the report cannot be
# written.

set -u
set -o pipefail
export LC_ALL=C
umask 077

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

# --- arguments ---------------------------------------------------------------

run=""
out=""
home=""
walked=""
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
case $home in /*) ;; *) fail "--home must be an absolute path" ;; esac
while [ "$home" != / ] && [ "${home%/}" != "$home" ]; do home=${home%/}; done
[ -d "$home" ] || fail "the home folder $home doesn't exist"

# --- helpers -----------------------------------------------------------------

# True when $1 is $2 or lies inside it.
inside() {
    [ "$1" = "$2" ] || [ "${1#"$2"/}" != "$1" ]
}

has_break() {
    case $1 in *$'\t'* | *$'\n'* | *$'\r'*) return 0 ;; esac
    return 1
}

# The folders to measure, "depth<TAB>path", in a fixed order. Both runs use
# this list, so the report run finds each root in the walker's index.
add_root() {
    local depth=$1 path=$2
    [ -d "$path" ] && [ ! -L "$path" ] || return 0
    has_break "$path" && return 0
    # Never measure the home folder twice through a folder that holds it.
    if [ "$path" != "$home" ] && { inside "$home" "$path" || inside "$path" "$home"; }; then
        return 0
    fi
    printf '%s\t%s\n' "$depth" "$path"
}

list_roots() {
    local d h
    add_root "$HOME_DEPTH" "$home"
    for d in /usr /boot /opt /srv /snap /tmp; do add_root 1 "$SYS$d"; done
    add_root 2 "$SYS/var"
    # The places of a macOS-style system.
    for d in /Applications /Library /System /Users/Shared; do add_root 1 "$SYS$d"; done
    add_root 2 "$SYS/private/var"
    # Other accounts' home folders: only their size is reported.
    for h in "$SYS"/home/* "$SYS"/Users/* "$SYS/root"; do
        [ "$h" = "$SYS/Users/Shared" ] || [ "$h" = "$home" ] && continue
        add_root 0 "$h"
    done
}

if [ "$run" = spec ]; then
    printf '#apparent 0\n#big-files %s\n#deep-min-kb %s\n' "$BIG_FILE_BYTES" "$DEEP_MIN_KB"
    list_roots
    exit 0
fi

# --- report run ----------------------------------------------------------------

case $out in */*) outdir=${out%/*} ;; *) outdir=. ;; esac
[ -n "$outdir" ] || outdir=/
[ -d "$outdir" ] || fail "the folder for $out doesn't exist" 1

last_percent=0
progress() {
    local p=$1
    [ "$p" -ge "$last_percent" ] || p=$last_percent
    last_percent=$p
    printf '@progress %d %s\n' "$p" "$2" >&2
}

now=$(date -u +%s)
started_at=$(date -u -d "@$now" +%Y-%m-%dT%H:%M:%SZ)
progress 0 "Starting"

W=$(mktemp -d "$outdir/.quillmoor-scan-work.XXXXXXXX") || fail "can't write next to $out" 1
report_tmp=""
cleanup() {
    rm -rf -- "$W"
    [ -z "$report_tmp" ] || rm -f -- "$report_tmp"
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP

# Keeps only lines of valid UTF-8; paths with other bytes name another file once decoded.
utf8_only() { LC_ALL=C.UTF-8 grep -ax '.*'; }
# "KB<TAB>/path" lines whose path is usable: valid UTF-8, no tab or carriage return.
size_lines() { LC_ALL=C.UTF-8 grep -aP '^\d+\t/[^\t\r]*$'; }

list_roots >"$W/roots.tsv"
notes=()

# --- sizes: from the walker's results or measured here -------------------------
#   sizes.tsv  KB<TAB>path of every root and each folder down to its depth
#   deep.tsv   KB<TAB>path of deeper folders of DEEP_MIN_KB and more
#   big.txt    files over BIG_FILE_BYTES

: >"$W/sizes.tsv"
: >"$W/deep.tsv"
: >"$W/big.txt"
permission_errors=0
scan_mode=fallback
if [ -n "$walked" ] && [ -f "$walked/done" ] && [ -f "$walked/index.tsv" ]; then
    scan_mode=walked
    progress 5 "Reading the measurements"
    # index: path -> root number, for the roots the walker could examine.
    awk -F'\t' '$2 != "" { i = $1; sub(/^[^\t]*\t[^\t]*\t/, ""); print i "\t" $0 }' \
        "$walked/index.tsv" >"$W/index"
    size_lines <"$walked/deep.tsv" >"$W/deep.tsv" 2>/dev/null
    LC_ALL=C.UTF-8 grep -aP '^/[^\t\r]*$' "$walked/big.txt" >"$W/big.txt" 2>/dev/null
    if [ -f "$walked/errors.txt" ]; then
        permission_errors=$(grep -c '^du: ' "$walked/errors.txt")
    fi
else
    [ -z "$walked" ] || notes+=("The disk walker's measurements were incomplete, so the scanner measured everything itself.")
    : >"$W/index"
fi

# Measures one root with du and find, into the same three lists.
measure_root() {
    local depth=$1 root=$2 errs
    du -0 -xk -- "$root" 2>"$W/du-errors" |
        LC_ALL=C.UTF-8 grep -zaP '^\d+\t/[^\t\n\r]*$' | tr '\0' '\n' |
        awk -F'\t' -v root="$root" -v depth="$depth" -v min="$DEEP_MIN_KB" -v deep="$W/deep.tsv" '
        {
            path = substr($0, length($1) + 2)
            if (path == root) { d = 0 }
            else { rel = substr(path, length(root) + 2); d = gsub("/", "/", rel) + 1 }
            if (d <= depth) print
            else if ($1 + 0 >= min) print >> deep
        }' >>"$W/sizes.tsv"
    errs=$(grep -c '^du: ' "$W/du-errors")
    permission_errors=$((permission_errors + errs))
    find "$root" -xdev -type f -size "+${BIG_FILE_BYTES}c" -print0 2>/dev/null |
        LC_ALL=C.UTF-8 grep -zaP '^/[^\t\n\r]*$' | tr '\0' '\n' >>"$W/big.txt"
}

nroots=$(wc -l <"$W/roots.tsv")
i=0
while IFS=$'\t' read -r depth root; do
    i=$((i + 1))
    n=""
    [ "$scan_mode" != walked ] || n=$(awk -F'\t' -v p="$root" 'substr($0, length($1) + 2) == p { print $1; exit }' "$W/index")
    if [ -n "$n" ] && [ -f "$walked/$n.tsv" ]; then
        size_lines <"$walked/$n.tsv" >>"$W/sizes.tsv"
    else
        if [ "$scan_mode" = walked ]; then
            progress $((5 + 50 * i / nroots)) "Measuring $root"
        else
            progress $((2 + 60 * i / nroots)) "Measuring $root"
        fi
        measure_root "$depth" "$root"
    fi
done <"$W/roots.tsv"
progress 62 "Adding up"

# Sizes of single paths, in KB: filled by lookup_sizes from the lists above,
# else measured on the spot (only small or unlisted places miss the lists).
declare -A KB=()
want=()
want_size() { want+=("$@"); }
lookup_sizes() {
    local p kb
    [ ${#want[@]} -gt 0 ] || return 0
    printf '%s\n' "${want[@]}" >"$W/want"
    while IFS=$'\t' read -r kb p; do
        KB[$p]=$kb
    done < <(awk -F'\t' 'NR == FNR { w[$0] = 1; next }
        { p = substr($0, length($1) + 2); if (p in w) { print; delete w[p] } }' \
        "$W/want" "$W/sizes.tsv" "$W/deep.tsv")
    for p in "${want[@]}"; do
        [ -z "${KB[$p]+x}" ] || continue
        if [ -d "$p" ] && [ ! -L "$p" ]; then
            kb=$(du -sxk -- "$p" 2>/dev/null | awk '{ print $1; exit }')
        elif [ -e "$p" ] || [ -L "$p" ]; then
            kb=$(stat -c '%b %B' -- "$p" 2>/dev/null | awk '{ printf "%.0f", int(($1 * $2 / 512 + 1) / 2) }')
        else
            kb=""
        fi
        KB[$p]=$kb
    done
    want=()
}
# Bytes of a path, or nothing when it couldn't be measured.
bytes_of() {
    local kb=${KB[$1]-}
    [ -z "$kb" ] || printf '%s' $((kb * 1024))
}

# --- JSON --------------------------------------------------------------------

# A JSON string for one value; prints nothing (and fails) when it isn't valid UTF-8.
json_str() {
    local s=$1 i c r
    printf '%s\n' "$s" | utf8_only >/dev/null || return 1
    s=${s//\\/\\\\}
    s=${s//\"/\\\"}
    if [[ $s == *[$'\001'-$'\037']* ]]; then
        for i in {1..31}; do
            printf -v c "\\$(printf '%03o' "$i")"
            printf -v r '\\u%04x' "$i"
            s=${s//"$c"/$r}
        done
    fi
    printf '"%s"' "$s"
}

# Turns TSV lines into a JSON array of objects. $1 names the columns as
# key:type, comma separated; types s (text), i (integer), b (true/false).
# An empty or malformed value leaves its key out; lines that aren't valid
# UTF-8 are dropped.
tsv_json() {
    utf8_only | awk -F'\t' -v cols="$1" '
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
    BEGIN {
        n = split(cols, spec, ",")
        for (i = 1; i <= n; i++) { split(spec[i], kt, ":"); K[i] = kt[1]; T[i] = kt[2] }
        for (i = 1; i < 32; i++) C[i] = sprintf("%c", i)
        printf "["; first = 1
    }
    {
        obj = ""
        for (i = 1; i <= n; i++) {
            v = $i
            if (v == "") continue
            if (T[i] == "s") v = "\"" esc(v) "\""
            else if (T[i] == "i") { if (v !~ /^-?[0-9]+$/) continue }
            else if (T[i] == "b") { if (v != "true" && v != "false") continue }
            obj = obj (obj == "" ? "" : ",") "\"" K[i] "\":" v
        }
        printf "%s\n{%s}", (first ? "" : ","), obj; first = 0
    }
    END { printf "]" }'
}

# --- disk --------------------------------------------------------------------

read -r frsize blocks bfree bavail < <(stat -f -c '%S %b %f %a' -- "$home" 2>/dev/null) || true
total_bytes="" free_bytes="" used_bytes=""
if [ -n "${frsize-}" ] && [ -n "${blocks-}" ]; then
    total_bytes=$((blocks * frsize))
    free_bytes=$((bavail * frsize))
    used_bytes=$(((blocks - bfree) * frsize))
fi
home_dev=$(stat -c %d -- "$home")

# --- areas -------------------------------------------------------------------

: >"$W/areas.tsv"
area_paths=()
# area id, path, bytes (any may be computed later)
add_area() {
    printf '%s\t%s\t%s\n' "$1" "$2" "$3" >>"$W/areas.tsv"
    [ -z "$2" ] || area_paths+=("$2")
}

other_homes=()
while IFS=$'\t' read -r depth root; do
    case $root in
    "$home") ;;
    "$SYS"/home/* | "$SYS"/Users/* | "$SYS/root") other_homes+=("$root") ;;
    esac
done <"$W/roots.tsv"

var=$SYS/var
want_size "$home" "$SYS/usr" "$SYS/usr/local" "$SYS/boot" "$SYS/opt" "$SYS/srv" "$SYS/tmp" \
    "$var/tmp" "$var/log" "$var/cache" "$var/lib" "$var/lib/docker" "$var/lib/snapd" \
    "$var/lib/flatpak" "$SYS/snap" "$SYS/Applications" "$SYS/Library" "$SYS/System" \
    "$SYS/Users/Shared" "$SYS/private/var" "${other_homes[@]}"
lookup_sizes

area_if() { # id path: an area for a folder that exists and was measured
    local b
    [ -d "$2" ] || return 0
    b=$(bytes_of "$2")
    add_area "$1" "$2" "$b"
}

area_if home "$home"
for h in "${other_homes[@]}"; do area_if other_user "$h"; done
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
        kb=$(stat -c '%b %B' -- "$p" | awk '{ printf "%.0f", int(($1 * $2 / 512 + 1) / 2) }')
        swap_kb=$((swap_kb + kb)) swap_n=$((swap_n + 1)) swap_path=$p
    done < <(tail -n +2 "$swaps" 2>/dev/null)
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
    if [ -n "${KB[$SYS/boot]-}" ] && [ "$(stat -c %d -- "$SYS/boot")" = "$home_dev" ]; then
        sys_kb=$((sys_kb + KB[$SYS/boot]))
    fi
    system_bytes=$((sys_kb * 1024))
fi

unattributed=""
if [ -n "$used_bytes" ]; then
    unattributed=$used_bytes
    while IFS=$'\t' read -r _ p b; do
        [ -z "$b" ] || unattributed=$((unattributed - b))
    done <"$W/areas.tsv"
    [ -z "$system_bytes" ] || unattributed=$((unattributed - system_bytes))
    [ "$unattributed" -ge 0 ] || unattributed=0
fi
progress 70 "Looking at folders"

# --- top folders and big folders ------------------------------------------------

# The home's first level; in a macOS-style home ~/Library is replaced by its
# own first level, so app data shows as such. Then the system areas.
awk -F'\t' -v home="$home" '
    BEGIN { pre = (home == "/" ? "/" : home "/"); lib = pre "Library" }
    {
        p = substr($0, length($1) + 2)
        if (index(p, pre) != 1) next
        rel = substr(p, length(pre) + 1)
        if (rel == "" || p == lib) next
        n = gsub("/", "/", rel)
        if (n == 0 || (n == 1 && index(p, lib "/") == 1))
            if (!(p in seen)) { seen[p] = 1; printf "%s\t%.0f\n", p, $1 * 1024 }
    }' "$W/sizes.tsv" | sort -t$'\t' -k2,2nr -k1,1 >"$W/top.tsv"
awk -F'\t' '$1 != "home" && $1 != "other_user" && $2 != "" { print $2 "\t" $3 }' "$W/areas.tsv" >>"$W/top.tsv"

sort -t$'\t' -k1,1nr -k2 "$W/deep.tsv" | awk -F'\t' -v max="$BIG_DIRS_MAX" '
    { p = substr($0, length($1) + 2); if (p in seen) next; seen[p] = 1
      printf "%s\t%.0f\n", p, $1 * 1024; if (++n >= max) exit }' >"$W/bigdirs.tsv"

# --- large files ---------------------------------------------------------------

file_type_awk='
function ftype(p,   name, ext, n, a) {
    name = p; sub(/.*\//, "", name)
    n = split(name, a, ".")
    if (n < 2 || a[1] == "" && n == 2) return ""
    ext = tolower(a[n])
    if (ext ~ /^(mp4|mov|mkv|avi|m4v|webm|wmv|flv|mpg|mpeg)$/) return "video"
    if (ext ~ /^(mp3|m4a|flac|wav|aac|ogg|opus|aiff)$/) return "audio"
    if (ext ~ /^(jpg|jpeg|png|gif|tif|tiff|heic|raw|cr2|nef|psd|webp)$/) return "image"
    if (ext ~ /^(iso|dmg|img|ipsw)$/) return "disk image"
    if (ext ~ /^(vdi|vmdk|qcow2|vhd|vhdx|raw)$/) return "virtual machine disk"
    if (ext ~ /^(zip|tar|gz|tgz|bz2|xz|zst|7z|rar|xip)$/) return "archive"
    if (ext ~ /^(deb|rpm|pkg|appimage|snap|flatpak|msi|exe)$/) return "installer"
    if (ext ~ /^(pdf|doc|docx|ppt|pptx|xls|xlsx|key|pages|numbers)$/) return "document"
    if (ext ~ /^(sqlite|db|sqlite3)$/) return "database"
    if (ext ~ /^(log)$/) return "log"
    if (ext ~ /^(gguf|safetensors|bin|pt|pth|onnx|ckpt)$/) return "model"
    return ext " file"
}'

: >"$W/large.tsv"
if [ -s "$W/big.txt" ]; then
    sort -u "$W/big.txt" | tr '\n' '\0' |
        xargs -0 -r stat -c '%s	%Y	%X	%n' -- 2>/dev/null |
        awk -F'\t' -v now="$now" "$file_type_awk"'
        {
            p = substr($0, length($1 $2 $3) + 4)
            m = int((now - $2) / 86400); if (m < 0) m = 0
            a = int((now - $3) / 86400); if (a < 0) a = 0
            printf "%s\t%s\t%s\t%d\t%d\n", p, $1, ftype(p), m, a
        }' | sort -t$'\t' -k2,2nr -k1,1 >"$W/large.tsv"
fi
large_count=$(wc -l <"$W/large.tsv")
large_bytes=$(awk -F'\t' '{ s += $2 } END { printf "%.0f", s }' "$W/large.tsv")
progress 75 "Looking for cleanable things"

# --- the catalogue -------------------------------------------------------------

catalogue_json=""

# --- host ----------------------------------------------------------------------

os_version=""
if [ -r /etc/os-release ]; then
    os_version=$(. /etc/os-release 2>/dev/null && printf '%s' "${PRETTY_NAME:-${NAME:-}}")
fi
model=""
[ ! -r /sys/class/dmi/id/product_name ] || model=$(head -c 200 /sys/class/dmi/id/product_name 2>/dev/null | tr -d '\n')
user=$(id -un 2>/dev/null || true)

[ "$scan_mode" = walked ] || notes+=("Sizes were measured by the scanner itself.")
[ "$permission_errors" -eq 0 ] || notes+=("$permission_errors places couldn't be read; their sizes are missing.")

finished=$(date -u +%s)
finished_at=$(date -u -d "@$finished" +%Y-%m-%dT%H:%M:%SZ)
progress 95 "Writing the report"

# --- the report ----------------------------------------------------------------

field() { # key json-value: one member, nothing when the value is empty
    [ -z "$2" ] || printf '%s"%s":%s' "$sep" "$1" "$2"
    [ -z "$2" ] || sep=","
}
str_field() {
    local v
    [ -n "$2" ] || return 0
    v=$(json_str "$2") || return 0
    field "$1" "$v"
}

write_report() {
    local sep
    printf '{'
    sep=""
    str_field schema "$SCHEMA"
    printf ',\n"scanner":{'
    sep=""
    str_field version "$SCANNER_VERSION"
    str_field mode "$scan_mode"
    str_field started_at "$started_at"
    str_field finished_at "$finished_at"
    field duration_seconds $((finished - now))
    printf '},\n"host":{'
    sep=""
    str_field macos_version "$os_version"
    str_field model "$model"
    str_field user "$user"
    str_field home "$home"
    printf '},\n"access":{'
    sep=""
    field full_disk_access true
    field permission_errors "$permission_errors"
    printf '},\n"disk":{'
    sep=""
    field total_bytes "$total_bytes"
    field used_bytes "$used_bytes"
    field free_bytes "$free_bytes"
    field system_volume_used_bytes "$system_bytes"
    printf '},\n"areas":'
    tsv_json area:s,path:s,bytes:i <"$W/areas.tsv"
    [ -z "$unattributed" ] || printf ',\n"unattributed_bytes":%s' "$unattributed"
    printf ',\n"top_folders":'
    tsv_json path:s,bytes:i <"$W/top.tsv"
    printf ',\n"big_dirs":'
    tsv_json path:s,bytes:i <"$W/bigdirs.tsv"
    printf ',\n"large_files":{"count":%s,"bytes":%s,"items":' "$large_count" "$large_bytes"
    tsv_json path:s,bytes:i,type:s,modified_days_ago:i,accessed_days_ago:i <"$W/large.tsv"
    printf '}'
    [ -z "$catalogue_json" ] || printf '%s' "$catalogue_json"
    printf ',\n"notes":['
    sep=""
    local n v
    for n in ${notes[@]+"${notes[@]}"}; do
        v=$(json_str "$n") || continue
        printf '%s%s' "$sep" "$v"
        sep=","
    done
    printf ']}\n'
}

report_tmp=$(mktemp "$out.XXXXXXXX") || fail "can't write $out" 1
write_report >"$report_tmp" || fail "can't write $out" 1
mv -f -- "$report_tmp" "$out" || fail "can't write $out" 1
report_tmp=""
progress 100 "Done"
exit 0
