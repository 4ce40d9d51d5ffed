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
# The script only reads the disk. Its one write is the report: it works in a
# private scratch folder beside F, renames the finished report into place and
# removes the folder on exit.
#
# Exit status: 0 on success, 2 for bad arguments, 1 when the report cannot be
# written.

set -u
set -o pipefail
export LC_ALL=C
umask 077
# Core tools from the system's own folders; the caller's PATH only to find
# the developer tools that are asked about what they hold.
TOOL_PATH=${PATH:-/usr/bin:/bin}
export PATH=/usr/bin:/bin:/usr/sbin:/sbin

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
    # The home itself may be a link (/home on another disk): the walker follows
    # a root it is given.
    [ -d "$path" ] && { [ ! -L "$path" ] || [ "$path" = "$home" ]; } || return 0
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

# Whole-second UTC times, without a process per date.
iso_time() { TZ=UTC printf -v "$1" '%(%Y-%m-%dT%H:%M:%SZ)T' "$2"; }
now=$EPOCHSECONDS
started_at="" finished_at=""
iso_time started_at "$now"
progress 0 "Starting"

W=$(mktemp -d "$outdir/.quillmoor-scan-work.XXXXXXXX") || fail "can't write next to $out" 1
cleanup() {
    rm -rf -- "$W"
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP

# "KB<TAB>/path" lines whose path is usable: valid UTF-8 (other bytes name
# another file once decoded), no tab or carriage return.
size_lines() { LC_ALL=C.UTF-8 grep -haP '^\d+\t/[^\t\r]*$' "$@"; }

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
declare -A walked_root=()
if [ -n "$walked" ] && [ -f "$walked/done" ] && [ -f "$walked/index.tsv" ]; then
    scan_mode=walked
    progress 5 "Reading the measurements"
    # Root path -> its number in the walker's index.
    while IFS= read -r line; do
        n=${line%%$'\t'*}
        line=${line#*$'\t'}
        walked_root[${line#*$'\t'}]=$n
    done <"$walked/index.tsv"
    size_lines "$walked/deep.tsv" >"$W/deep.tsv" 2>/dev/null
    LC_ALL=C.UTF-8 grep -aP '^/[^\t\r]*$' "$walked/big.txt" >"$W/big.txt" 2>/dev/null
    if [ -f "$walked/errors.txt" ]; then
        permission_errors=$(grep -c '^du: ' "$walked/errors.txt")
    fi
else
    [ -z "$walked" ] || notes+=("The disk walker's measurements were incomplete, so the scanner measured everything itself.")
fi

# Measures one root with du and find, into the same three lists.
measure_root() {
    local depth=$1 root=$2 errs
    du -0 -xk -- "$root" 2>"$W/du-errors" |
        LC_ALL=C.UTF-8 grep -zaP '^\d+\t/[^\t\n\r]*$' | tr '\0' '\n' |
        # Paths reach awk through the environment: -v reads backslashes as escapes.
        AWK_ROOT=$root AWK_DEEP=$W/deep.tsv awk -F'\t' -v depth="$depth" -v min="$DEEP_MIN_KB" '
        BEGIN { root = ENVIRON["AWK_ROOT"]; deep = ENVIRON["AWK_DEEP"] }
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

mapfile -t root_lines <"$W/roots.tsv"
nroots=${#root_lines[@]}
i=0
walked_files=()
for line in "${root_lines[@]}"; do
    depth=${line%%$'\t'*}
    root=${line#*$'\t'}
    i=$((i + 1))
    n=${walked_root[$root]-}
    # A root the walker couldn't examine has an empty file: du can't do better.
    if [ -n "$n" ] && [ -f "$walked/$n.tsv" ]; then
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
    AWK_HOME=$home AWK_W=$W awk -F'\t' -v max="$BIG_DIRS_MAX" '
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
    }
    FILENAME == ARGV[1] { w[$0] = 1; next }
    {
        kb = $1 + 0; p = substr($0, length($1) + 2)
        if (p in w) { print $1 "\t" p > (W "/found"); delete w[p] }
        if (index(p, pre) == 1) {
            rel = substr(p, length(pre) + 1)
            # The home top level, a Library opened one level.
            if (FILENAME == ARGV[2] && rel != "" && p != lib && !(p in top)) {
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
        if (FILENAME == ARGV[3] && !(p in big)) {
            big[p] = 1
            if (nb < max) { nb++; bk[nb] = p; bv[nb] = kb }
            else if (kb > bv[nb] || (kb == bv[nb] && p < bk[nb])) { bk[nb] = p; bv[nb] = kb }
            else next
            sort_desc(bk, bv, nb)
        }
    }
    END {
        sort_desc(tk, tv, nt)
        for (i = 1; i <= nt; i++) printf "%s\t%.0f\n", tk[i], tv[i] * 1024 > (W "/top.tsv")
        for (i = 1; i <= nb; i++) printf "%s\t%.0f\n", bk[i], bv[i] * 1024 > (W "/bigdirs.tsv")
        # Paths in order, so a folder comes before what lies inside it.
        for (i = 2; i <= nc; i++) {
            k = ck[i]; v = cv[i]
            for (j = i - 1; j > 0 && ck[j] > k; j--) { ck[j + 1] = ck[j]; cv[j + 1] = cv[j] }
            ck[j + 1] = k; cv[j + 1] = v
        }
        for (i = 1; i <= nc; i++) { n = split(ck[i], part, "/"); printf "%s\t%s\t%s\n", ck[i], part[n], cv[i] > (W "/artifact.candidates") }
    }' "$W/want" "$W/sizes.tsv" "$W/deep.tsv"
    : >>"$W/found"
    : >>"$W/top.tsv"
    : >>"$W/bigdirs.tsv"
    : >>"$W/artifact.candidates"
    while IFS=$'\t' read -r kb p; do
        KB[$p]=$kb
    done <"$W/found"
    for p in ${want[@]+"${want[@]}"}; do
        [ -z "${KB[$p]+x}" ] || continue
        if [ -d "$p" ] && [ ! -L "$p" ]; then
            kb=$(du -sxk -- "$p" 2>/dev/null)
            kb=${kb%%$'\t'*}
        elif [ -e "$p" ] || [ -L "$p" ]; then
            kb=$(stat -c '%b %B' -- "$p" 2>/dev/null)
            [ -z "$kb" ] || kb=$(((${kb% *} * ${kb#* } / 512 + 1) / 2))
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

read -r frsize blocks bfree bavail < <(stat -f -c '%S %b %f %a' -- "$home" 2>/dev/null) || true
total_bytes="" free_bytes="" used_bytes=""
if [ -n "${frsize-}" ] && [ -n "${blocks-}" ]; then
    total_bytes=$((blocks * frsize))
    free_bytes=$((bavail * frsize))
    used_bytes=$(((blocks - bfree) * frsize))
fi
read -r home_dev boot_dev < <(stat -c %d -- "$home" "$SYS/boot" 2>/dev/null | tr '\n' ' ')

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
    "$SYS/Users/Shared" "$SYS/private/var" ${other_homes[@]+"${other_homes[@]}"}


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
mapfile -t big_files <"$W/big.txt"
if [ ${#big_files[@]} -gt 0 ]; then
    stat -c '%s	%Y	%X	%n' -- "${big_files[@]}" 2>/dev/null |
        awk -F'\t' -v now="$now" "$file_type_awk"'
        {
            p = substr($0, length($1 $2 $3) + 4)
            m = int((now - $2) / 86400); if (m < 0) m = 0
            a = int((now - $3) / 86400); if (a < 0) a = 0
            printf "%s\t%s\t%s\t%d\t%d\n", p, $1, ftype(p), m, a
        }' | sort -t$'\t' -k2,2nr -k1,1 >"$W/large.tsv"
fi
large_count=0 large_bytes=0
while IFS=$'\t' read -r _ b _; do
    large_count=$((large_count + 1)) large_bytes=$((large_bytes + b))
done <"$W/large.tsv"
progress 75 "Looking for cleanable things"

# --- the catalogue -------------------------------------------------------------
# Each row: id|group|app|kind|risk|action|inside|pattern|note
#   inside   the id of a listed folder that holds this place (its parts are
#            offered separately)
#   pattern  "~/..." under the home folder, "/..." under the system root; "*"
#            matches one name
# Risk: safe (comes back by itself), low (downloaded again), medium (your
# data or settings), high (personal); no risk: only shown. Action: delete,
# trash, review, open, command:<tool command>; none: leave alone.
# (A plain string: reading a here-document from a pipe goes a byte at a time.)
CATALOGUE="
system.trash|system|Trash|trash|medium|command:finder.empty_trash||~/.local/share/Trash|Files you moved to the Trash; emptying it deletes them for good.
system.trash|system|Trash|trash|medium|command:finder.empty_trash||~/.Trash|Files you moved to the Trash; emptying it deletes them for good.
system.user_logs|system||log|safe|delete||~/Library/Logs|Logs that apps write for troubleshooting; apps start new ones when they need them.
system.diag_reports|system||log|safe|delete||/var/crash|Reports about programs that crashed; nothing uses them after they were looked at.
system.diag_reports|system||log|safe|delete||/var/lib/systemd/coredump|Memory dumps of programs that crashed; nothing uses them after they were looked at.
system.diag_reports|system||log|safe|delete||/Library/Logs/DiagnosticReports|Reports about apps that crashed; nothing uses them after they were looked at.
system.var_log|system||log|safe|delete||/var/log|The system's logs; old ones are only needed to trace past problems, and the system writes new ones.
system.var_log|system||log|safe|delete||/private/var/log|The system's logs; old ones are only needed to trace past problems, and the system writes new ones.
system.ios_updates|system||installer|safe|delete||~/Library/iTunes/iPhone Software Updates|Downloaded iPhone updates; they are downloaded again when a phone needs one.
system.ipados_updates|system||installer|safe|delete||~/Library/iTunes/iPad Software Updates|Downloaded iPad updates; they are downloaded again when a tablet needs one.
system.mail_downloads|system|Mail|cache|safe|delete||~/Library/Containers/com.apple.mail/Data/Library/Mail Downloads|Copies of attachments you opened from Mail; the messages keep the originals.
system.mail_store|system|Mail|user_data|high|open||~/Library/Mail|Your mail and its attachments; delete messages in the mail app, or they are gone for good.
system.messages|system|Messages|user_data|high|open||~/Library/Messages|Your message history and attachments; remove conversations in the app, or they are gone for good.
system.photos_library|system|Photos|user_data|high|open||~/Pictures/Photos Library.photoslibrary|Your photo library; remove photos in the app, or they are gone for good.
system.music_media|system|Music|user_data|high|open||~/Music/Music/Media|Your music files; remove downloads in the app, and bought songs can be downloaded again.
system.music_legacy|system|Music|user_data|high|review||~/Music/iTunes|An old music library folder; check that nothing in it is missing from your current library first.
system.tv_media|system|TV|user_data|high|open||~/Movies/TV/Media|Downloaded films and shows; remove them in the app, and bought ones can be downloaded again.
system.podcasts|system|Podcasts|media_cache|low|open||~/Library/Group Containers/243LU875E5.groups.com.apple.podcasts|Downloaded podcast episodes; the app can download them again.
system.icloud_drive|system|iCloud Drive|sync||||~/Library/Mobile Documents|Files kept in sync with your cloud drive; removing them here removes them everywhere.
system.core_spotlight|system||system||||~/Library/Metadata/CoreSpotlight|The search index of your files; the system keeps it up to date.
system.biome|system||system||||~/Library/Biome|Data the system learns from how you use it; the system manages it.
system.updates|system||installer||||/Library/Updates|System updates waiting to be installed; the system removes them after installing.
system.shared|system||user_data|high|||/Users/Shared|Files every account on this computer can see; they may belong to other people.
system.assets|system||system||||/System/Library/AssetsV2|Fonts, voices and other parts the system downloaded; the system manages them.
system.printers|system||system||||/Library/Printers|Printer drivers; printers stop working without them.
system.swap|system||system||||/private/var/vm|Space the system uses as memory when the memory is full, and the copy of memory kept for sleep; the system manages it.
xcode.derived_data|developer|Xcode|build|safe|delete||~/Library/Developer/Xcode/DerivedData|Build output and indexes; the next build makes them again, more slowly the first time.
xcode.archives|developer|Xcode|archive|medium|review||~/Library/Developer/Xcode/Archives/*|A built app kept for sending to the store; it can only be made again from the same source.
xcode.ios_device_support|developer|Xcode|device_support|low|delete||~/Library/Developer/Xcode/iOS DeviceSupport|Debug symbols copied from connected devices; they are copied again when a device connects.
xcode.watchos_device_support|developer|Xcode|device_support|low|delete||~/Library/Developer/Xcode/watchOS DeviceSupport|Debug symbols copied from connected watches; they are copied again when a watch connects.
xcode.tvos_device_support|developer|Xcode|device_support|low|delete||~/Library/Developer/Xcode/tvOS DeviceSupport|Debug symbols copied from connected TVs; they are copied again when one connects.
xcode.visionos_device_support|developer|Xcode|device_support|low|delete||~/Library/Developer/Xcode/visionOS DeviceSupport|Debug symbols copied from connected headsets; they are copied again when one connects.
xcode.previews|developer|Xcode|cache|safe|delete||~/Library/Developer/Xcode/UserData/Previews|Data for live previews; it is made again when a preview runs.
xcode.ib_support|developer|Xcode|cache|safe|delete||~/Library/Developer/Xcode/UserData/IB Support|A cache of the interface designer; it is made again when needed.
xcode.doc_cache|developer|Xcode|cache|safe|delete||~/Library/Developer/Xcode/DocumentationCache|Downloaded documentation; it is downloaded again when you open it.
xcode.products|developer|Xcode|build|medium|review||~/Library/Developer/Xcode/Products|Apps you exported; only a new build makes them again.
xcode.cache|developer|Xcode|cache|safe|delete||~/Library/Caches/com.apple.dt.Xcode|The IDE's cache; it is made again when the IDE runs.
xcode.sim_devices|developer|Xcode|simulator|medium|command:simctl.delete_unavailable||~/Library/Developer/CoreSimulator/Devices|Simulated devices with the apps and data installed on them; removed devices can be created again, empty.
xcode.sim_caches|developer|Xcode|cache|safe|delete||~/Library/Developer/CoreSimulator/Caches|Simulator caches; they are made again when a simulator starts.
xcode.xctest_devices|developer|Xcode|simulator|safe|delete||~/Library/Developer/XCTestDevices|Copies of simulators made for test runs; tests make them again.
xcode.playground_devices|developer|Xcode|simulator|safe|delete||~/Library/Developer/XCPGDevices|Simulators made for playgrounds; they are made again when a playground runs.
xcode.sim_images|developer|Xcode|sdk_runtime|low|open||/Library/Developer/CoreSimulator/Images|Simulator system images; the IDE downloads them again when needed.
xcode.sim_cryptex|developer|Xcode|sdk_runtime|low|open||/Library/Developer/CoreSimulator/Cryptex|Simulator system images; the IDE downloads them again when needed.
xcode.sim_legacy_runtimes|developer|Xcode|sdk_runtime|low|open||/Library/Developer/CoreSimulator/Profiles/Runtimes/*|An older simulator system; the IDE downloads it again when needed.
xcode.clt|developer|Xcode|sdk_runtime||||/Library/Developer/CommandLineTools|The command line developer tools; compilers and many tools need them.
android.sdk|developer|Android|sdk_runtime|low|delete||~/Android/Sdk|The Android development kit; the IDE's SDK manager downloads it again.
android.sdk|developer|Android|sdk_runtime|low|delete||~/Library/Android/sdk|The Android development kit; the IDE's SDK manager downloads it again.
android.system_images|developer|Android|sdk_runtime|low|delete|android.sdk|~/Android/Sdk/system-images|System images for the emulator; the SDK manager downloads them again.
android.system_images|developer|Android|sdk_runtime|low|delete|android.sdk|~/Library/Android/sdk/system-images|System images for the emulator; the SDK manager downloads them again.
android.ndk|developer|Android|sdk_runtime|low|delete|android.sdk|~/Android/Sdk/ndk|Native development kits; the SDK manager downloads them again.
android.ndk|developer|Android|sdk_runtime|low|delete|android.sdk|~/Library/Android/sdk/ndk|Native development kits; the SDK manager downloads them again.
android.avd|developer|Android|simulator|medium|delete||~/.android/avd/*.avd|An emulated phone with the apps and data on it; a new one starts empty.
android.studio_caches|developer|Android Studio|cache|safe|delete||~/.cache/Google/AndroidStudio*|The IDE's caches and indexes; it makes them again, more slowly the first time.
android.studio_caches|developer|Android Studio|cache|safe|delete||~/Library/Caches/Google/AndroidStudio*|The IDE's caches and indexes; it makes them again, more slowly the first time.
android.studio_support|developer|Android Studio|app_data|medium|review||~/.config/Google/AndroidStudio*|The IDE's settings and plugins; they are lost unless this version is no longer used.
android.studio_support|developer|Android Studio|app_data|medium|review||~/.local/share/Google/AndroidStudio*|The IDE's plugins and data; they are lost unless this version is no longer used.
android.studio_support|developer|Android Studio|app_data|medium|review||~/Library/Application Support/Google/AndroidStudio*|The IDE's settings and plugins; they are lost unless this version is no longer used.
android.studio_logs|developer|Android Studio|log|safe|delete||~/Library/Logs/Google/AndroidStudio*|The IDE's logs; it writes new ones.
gradle.caches|developer|Gradle|package_cache|low|delete||~/.gradle/caches|Downloaded libraries and build caches; the next build downloads what it needs again.
gradle.wrapper|developer|Gradle|sdk_runtime|low|delete||~/.gradle/wrapper/dists|Downloaded build tool versions; a project downloads its version again when it builds.
gradle.daemon|developer|Gradle|log|safe|delete||~/.gradle/daemon|Logs of the build daemon; it writes new ones.
homebrew.cache|developer|Homebrew|package_cache|safe|command:brew.cleanup_prune_all||~/.cache/Homebrew|Downloaded packages; the package manager downloads them again when needed.
homebrew.cache|developer|Homebrew|package_cache|safe|command:brew.cleanup_prune_all||~/Library/Caches/Homebrew|Downloaded packages; the package manager downloads them again when needed.
homebrew.cellar|developer|Homebrew|library|low|command:brew.cleanup||/home/linuxbrew/.linuxbrew/Cellar|Installed command line tools; the cleanup removes only their old versions.
homebrew.cellar|developer|Homebrew|library|low|command:brew.cleanup||/opt/homebrew/Cellar|Installed command line tools; the cleanup removes only their old versions.
homebrew.cellar_intel|developer|Homebrew|library|low|command:brew.cleanup||/usr/local/Cellar|Installed command line tools; the cleanup removes only their old versions.
homebrew.caskroom|developer|Homebrew|installer|low|command:brew.cleanup||/opt/homebrew/Caskroom|Installers of apps the package manager installed; the cleanup removes only old ones.
npm.cache|developer|npm|package_cache|safe|command:npm.cache_clean||~/.npm/_cacache|Downloaded packages; npm downloads them again when a project installs them.
npm.npx|developer|npm|package_cache|safe|delete||~/.npm/_npx|Packages fetched to run one command; they are fetched again the next time.
pip.cache_xdg|developer|pip|package_cache|safe|command:pip.cache_purge||~/.cache/pip|Downloaded Python packages; pip downloads them again when needed.
pip.cache|developer|pip|package_cache|safe|command:pip.cache_purge||~/Library/Caches/pip|Downloaded Python packages; pip downloads them again when needed.
yarn.cache|developer|Yarn|package_cache|safe|command:yarn.cache_clean||~/.cache/yarn|Downloaded packages; Yarn downloads them again when a project installs them.
yarn.cache|developer|Yarn|package_cache|safe|command:yarn.cache_clean||~/Library/Caches/Yarn|Downloaded packages; Yarn downloads them again when a project installs them.
pnpm.store|developer|pnpm|package_cache|low|command:pnpm.store_prune||~/.local/share/pnpm/store|Packages shared by your projects; the prune removes only those no project uses.
pnpm.store|developer|pnpm|package_cache|low|command:pnpm.store_prune||~/Library/pnpm/store|Packages shared by your projects; the prune removes only those no project uses.
uv.cache|developer|uv|package_cache|safe|command:uv.cache_clean||~/.cache/uv|Downloaded Python packages; uv downloads them again when needed.
uv.cache|developer|uv|package_cache|safe|command:uv.cache_clean||~/Library/Caches/uv|Downloaded Python packages; uv downloads them again when needed.
go.build_cache|developer|Go|build|safe|delete||~/.cache/go-build|Compiled packages; the next build compiles them again.
go.build_cache|developer|Go|build|safe|delete||~/Library/Caches/go-build|Compiled packages; the next build compiles them again.
go.mod_cache|developer|Go|package_cache|low|command:go.clean_modcache||~/go/pkg/mod|Downloaded modules; builds download them again. Go keeps them read-only, so only its own cleanup removes them.
cargo.registry|developer|Cargo|package_cache|low|delete||~/.cargo/registry|Downloaded crates; the next build downloads them again.
nvm.versions|developer|nvm|sdk_runtime|low|delete||~/.nvm/versions/node/*|An installed Node.js version; nvm installs it again on request.
conda.envs|developer|Conda|sdk_runtime|medium|review||~/miniconda3/envs/*|A Python environment with the packages installed in it; it can be made again from its package list.
conda.envs|developer|Conda|sdk_runtime|medium|review||~/anaconda3/envs/*|A Python environment with the packages installed in it; it can be made again from its package list.
conda.envs|developer|Conda|sdk_runtime|medium|review||~/miniforge3/envs/*|A Python environment with the packages installed in it; it can be made again from its package list.
conda.envs|developer|Conda|sdk_runtime|medium|review||~/.conda/envs/*|A Python environment with the packages installed in it; it can be made again from its package list.
docker.buildx|developer|Docker|build|safe|command:docker.builder_prune||~/.docker/buildx|The image build cache; builds make it again, more slowly the first time.
docker.desktop_disk|developer|Docker|vm_disk|high|open||~/.docker/desktop|The virtual disk with all your images, containers and volumes; free space in Docker itself.
docker.desktop_disk|developer|Docker|vm_disk|high|open||~/Library/Containers/com.docker.docker/Data/vms|The virtual disk with all your images, containers and volumes; free space in Docker itself.
ollama.models|ai|Ollama|model|low|open||~/.ollama/models|Downloaded AI models; remove the ones you don't use in Ollama and pull them again later.
huggingface.hub|ai|Hugging Face|model|low|delete||~/.cache/huggingface/hub/models--*|A downloaded AI model; it is downloaded again when a program asks for it.
chrome.cache|apps|Chrome|cache|safe|delete||~/.cache/google-chrome|The browser's cache; pages load a little slower until it fills again.
chrome.cache|apps|Chrome|cache|safe|delete||~/Library/Caches/Google/Chrome|The browser's cache; pages load a little slower until it fills again.
chrome.sw_cache|apps|Chrome|cache|safe|delete||~/.config/google-chrome/Default/Service Worker/CacheStorage|Offline copies that websites keep; sites fetch them again.
chrome.sw_cache|apps|Chrome|cache|safe|delete||~/Library/Application Support/Google/Chrome/Default/Service Worker/CacheStorage|Offline copies that websites keep; sites fetch them again.
safari.cache|apps|Safari|cache|safe|delete||~/Library/Caches/com.apple.Safari|The browser's cache; pages load a little slower until it fills again.
safari.container_cache|apps|Safari|cache|safe|delete||~/Library/Containers/com.apple.Safari/Data/Library/Caches|The browser's cache; pages load a little slower until it fills again.
spotify.storage|apps|Spotify|media_cache|low|open||~/.cache/spotify/Storage|Songs kept for offline listening; they are downloaded again when you play them.
spotify.storage|apps|Spotify|media_cache|low|open||~/Library/Application Support/Spotify/PersistentCache/Storage|Songs kept for offline listening; they are downloaded again when you play them.
zoom.recordings|apps|Zoom|user_data|high|review||~/Documents/Zoom|Meetings you recorded; they exist nowhere else.
zalo.data|apps|Zalo|app_data|medium|open||~/Library/Application Support/ZaloData|Chats and files of the messenger; remove them in the app so it stays consistent.
telegram.desktop|apps|Telegram|app_data|medium|open||~/.local/share/TelegramDesktop|Chats and downloaded media; the app downloads media again from the cloud.
telegram.desktop|apps|Telegram|app_data|medium|open||~/Library/Application Support/Telegram Desktop|Chats and downloaded media; the app downloads media again from the cloud.
telegram.data|apps|Telegram|app_data|medium|open||~/Library/Group Containers/6N38VWS5BX.ru.keepcoder.Telegram|Chats and downloaded media; the app downloads media again from the cloud.
whatsapp.data|apps|WhatsApp|app_data|medium|open||~/Library/Group Containers/group.net.whatsapp.WhatsApp.shared|Chats and media; remove them in the app so it stays consistent.
whatsapp.container|apps|WhatsApp|app_data|medium|open||~/Library/Containers/net.whatsapp.WhatsApp|Chats and media; remove them in the app so it stays consistent.
wechat.data|apps|WeChat|app_data|medium|open||~/Library/Containers/com.tencent.xinWeChat|Chats and media; remove them in the app so it stays consistent.
steam.games|apps|Steam|app_data|low|open||~/.local/share/Steam/steamapps/common/*|An installed game; uninstall it in Steam and install it again later.
steam.games|apps|Steam|app_data|low|open||~/Library/Application Support/Steam/steamapps/common/*|An installed game; uninstall it in Steam and install it again later.
office.group|apps|Microsoft Office|app_data|medium|open||~/Library/Group Containers/UBF8T346G9.Office|Data the office apps share; remove things in the apps so they stay consistent.
outlook.data|apps|Outlook|user_data|high|open|office.group|~/Library/Group Containers/UBF8T346G9.Office/Outlook|Your mailbox; remove mail in the app, or it is gone for good.
thumbnails.cache|system|Thumbnail|cache|safe|delete||~/.cache/thumbnails|Small pictures of your files; file managers make them again.
"

# Escapes glob characters so a path matches only itself.
glob_quote() {
    local s=$1 r="" c i
    for ((i = 0; i < ${#s}; i++)); do
        c=${s:i:1}
        case $c in '*' | '?' | '[' | ']' | '\') r+="\\$c" ;; *) r+=$c ;; esac
    done
    printf '%s' "$r"
}

# known.rows: id, group, app, kind, risk, action, inside id, path, note
: >"$W/known.rows"
known_paths=()
add_known() { # id group app kind risk action inside-id path note
    has_break "$8" && return 0
    printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$@" >>"$W/known.rows"
    want_size "$8"
    known_paths+=("$8")
}

find_catalogue_places() {
    local pattern base qbase rest p qhome qsys places
    qhome=$(glob_quote "$home")
    qsys=$(glob_quote "$SYS")
    local rows row f
    # Split without globbing: the patterns hold "*".
    set -f
    IFS=$'\n'
    # shellcheck disable=SC2206
    rows=($CATALOGUE)
    for row in "${rows[@]}"; do
        IFS='|'
        # shellcheck disable=SC2206
        f=($row)
        # id group app kind risk action inside pattern note
        [ ${#f[@]} -ge 9 ] || continue
        pattern=${f[7]}
        # shellcheck disable=SC2088 # a literal "~/" in the table
        case $pattern in
        '~/'*) base=$home qbase=$qhome rest=${pattern#'~/'} ;;
        /*) base=$SYS qbase=$qsys rest=${pattern#/} ;;
        *) continue ;;
        esac
        # Only a pattern with "*" is expanded: without one, bash leaves the
        # quoting backslashes of a home like "a[1]" in the word.
        if [[ $rest == *'*'* ]]; then
            set +f
            IFS=
            # shellcheck disable=SC2206
            places=($qbase/$rest)
            set -f
        else
            places=("$base/$rest")
        fi
        for p in ${places[@]+"${places[@]}"}; do
            [ -e "$p" ] && [ ! -L "$p" ] || continue
            add_known "${f[0]}" "${f[1]}" "${f[2]}" "${f[3]}" "${f[4]}" "${f[5]}" "${f[6]}" "$p" "${f[8]}"
        done
    done
    set +f
    unset IFS
}
shopt -s nullglob
find_catalogue_places
shopt -u nullglob

# Flatpak runtimes that no installed app uses. Only flatpak may remove them.
flatpak_unused() {
    local inst rt ref id point meta=() points=()
    : >"$W/flatpak.used"
    # The runtimes and SDKs the installed apps name.
    for inst in "$SYS/var/lib/flatpak" "$home/.local/share/flatpak"; do
        meta+=("$inst"/app/*/*/*/active/metadata)
    done
    [ ${#meta[@]} -eq 0 ] || sed -n 's/^\(runtime\|sdk\)=//p' -- "${meta[@]}" >"$W/flatpak.used" 2>/dev/null
    # Runtimes that fill an extension point of an app or of a runtime in use
    # (codecs, themes, drivers) are in use too.
    while IFS= read -r ref; do
        for inst in "$SYS/var/lib/flatpak" "$home/.local/share/flatpak"; do
            [ ! -f "$inst/runtime/$ref/active/metadata" ] || meta+=("$inst/runtime/$ref/active/metadata")
        done
    done <"$W/flatpak.used"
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
}
shopt -s nullglob
flatpak_unused

# Snap revisions kept beside the current one, for rolling back.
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

# Swap files: the system needs them, listed so the space is explained.
swaps=/proc/swaps
[ -z "$SYS" ] || swaps=$SYS/proc/swaps
swap_lines=()
[ ! -r "$swaps" ] || mapfile -t -s 1 swap_lines <"$swaps"
for line in ${swap_lines[@]+"${swap_lines[@]}"}; do
    read -r p type _ <<<"$line"
    [ "$type" = file ] && [ -f "$SYS$p" ] && [ ! -L "$SYS$p" ] || continue
    add_known system.swap system "" system "" "" "" "$SYS$p" \
        "Space the system uses as memory when the memory is full; it is needed while swap is on."
done

# iPhone and iPad backups, with what their Info.plist says.
# Values of property-list keys: for each file, one line "file<TAB>v1<US>v2..."
# (US the unit separator) with the text of the <string> or <date> right after
# each <key>; $1 is the keys, comma separated.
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
: >"$W/ios.rows"
for b in "$home/Library/Application Support/MobileSync/Backup"/*; do
    [ -d "$b" ] && [ ! -L "$b" ] || continue
    has_break "$b" && continue
    info=$b/Info.plist
    device="" product="" osv="" last="" lastdays=""
    if [ -f "$info" ]; then
        IFS=$'\t' read -r _ values < <(plist_read "Device Name,Product Type,Product Version,Last Backup Date" "$info")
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

# --- apps ------------------------------------------------------------------------
# apps.rows: name, path, bundle id, version, last used, days, app store

iso_days() { # variable, epoch seconds: sets it to "ISO<TAB>days ago"
    local d=$(((now - $2) / 86400)) t
    [ "$d" -ge 0 ] || d=0
    iso_time t "$2"
    printf -v "$1" '%s\t%s' "$t" "$d"
}

: >"$W/apps.rows"
declare -A app_by_id=()
shopt -s nullglob nocaseglob
# macOS-style app bundles, with what their Info.plist says.
bundles=()
for app in "$SYS"/Applications/*.app "$SYS"/Applications/*/*.app "$home"/Applications/*.app; do
    [ -d "$app" ] && [ ! -L "$app" ] && ! has_break "$app" && bundles+=("$app")
done
declare -A plist_of=()
plists=()
# awk stops at the first file it can't read, so only readable ones go in.
for app in ${bundles[@]+"${bundles[@]}"}; do
    [ ! -f "$app/Contents/Info.plist" ] || [ ! -r "$app/Contents/Info.plist" ] ||
        plists+=("$app/Contents/Info.plist")
done
if [ ${#plists[@]} -gt 0 ]; then
    while IFS=$'\t' read -r f values; do
        plist_of[${f%/Contents/Info.plist}]=$values
    done < <(plist_read CFBundleIdentifier,CFBundleShortVersionString,CFBundleVersion,CFBundleExecutable "${plists[@]}")
fi
# Last use: the executable's access time (listing the bundle, as the walk
# does, touches the folder's own).
declare -A exe_of=() atime_of=()
exes=()
for app in ${bundles[@]+"${bundles[@]}"}; do
    IFS=$'\037' read -r _ _ _ exe <<<"${plist_of[$app]-}"
    if [ -z "$exe" ] || [ ! -f "$app/Contents/MacOS/$exe" ]; then
        exe=""
        for f in "$app"/Contents/MacOS/*; do [ -f "$f" ] && exe=${f##*/} && break; done
    fi
    [ -z "$exe" ] || { exe_of[$app]=$app/Contents/MacOS/$exe; exes+=("$app/Contents/MacOS/$exe"); }
done
if [ ${#exes[@]} -gt 0 ]; then
    while IFS=$'\t' read -r t f; do atime_of[$f]=$t; done < <(stat -c '%X	%n' -- "${exes[@]}" 2>/dev/null)
fi
for app in ${bundles[@]+"${bundles[@]}"}; do
    name=${app##*/}
    name=${name%.*}
    IFS=$'\037' read -r id version bundle_version _ <<<"${plist_of[$app]-}"
    [ -n "$version" ] || version=$bundle_version
    store=false
    [ ! -e "$app/Contents/_MASReceipt" ] || store=true
    used=$'\t' t=""
    [ -z "${exe_of[$app]-}" ] || t=${atime_of[${exe_of[$app]}]-}
    [ -z "$t" ] || iso_days used "$t"
    printf '%s\t%s\t%s\t%s\t%s\t%s\n' "$name" "$app" "$id" "$version" "$used" "$store" >>"$W/apps.rows"
    [ -z "$id" ] || app_by_id[$id]=$name
    want_size "$app"
done
# AppImages, named by the user's own desktop entry that starts them.
appimages=()
for app in "$home"/Applications/*.appimage "$home"/Applications/*/*.appimage; do
    [ -f "$app" ] && [ ! -L "$app" ] && ! has_break "$app" && appimages+=("$app")
done
# The user's desktop entries: program (the first word of Exec=, quoted or
# not), file id, Name= and X-AppImage-Version= of the main group.
declare -A entry_of=()
entries=()
for f in "$home"/.local/share/applications/*.desktop; do
    [ -r "$f" ] && [ ! -d "$f" ] && entries+=("$f")
done
if [ ${#appimages[@]} -gt 0 ] && [ ${#entries[@]} -gt 0 ]; then
    while IFS=$'\t' read -r program entry; do
        [ -n "${entry_of[$program]+x}" ] || entry_of[$program]=$entry
    done < <(awk '
        FNR == 1 { if (prog != "") print prog "\t" id "\037" name "\037" version
                   prog = name = version = ""; id = FILENAME; sub(/.*\//, "", id); sub(/\.desktop$/, "", id)
                   gsub(/[\t\r\n\037]/, " ", id) }
        /^\[/ { main = ($0 == "[Desktop Entry]"); next }
        !main { next }
        # Tabs and unit separators would move the texts into other fields.
        { gsub(/[\t\r\037]/, " ") }
        /^Exec=/ && prog == "" { e = substr($0, 6)
            if (e ~ /^"/) { e = substr(e, 2); sub(/".*/, "", e) } else sub(/[ \t].*/, "", e)
            prog = e }
        /^Name=/ && name == "" { name = substr($0, 6) }
        /^X-AppImage-Version=/ && version == "" { version = substr($0, 20) }
        END { if (prog != "") print prog "\t" id "\037" name "\037" version }' "${entries[@]}" 2>/dev/null)
fi
for app in ${appimages[@]+"${appimages[@]}"}; do
    name=${app##*/}
    name=${name%.*}
    id="" version=""
    if [ -n "${entry_of[$app]+x}" ]; then
        IFS=$'\037' read -r id n version <<<"${entry_of[$app]}"
        [ -z "$n" ] || name=$n
    fi
    t=$(stat -c %X -- "$app" 2>/dev/null) && [ -n "$t" ] || continue # gone since it was listed
    iso_days used "$t"
    printf '%s\t%s\t%s\t%s\t%s\t%s\n' "$name" "$app" "$id" "$version" "$used" false >>"$W/apps.rows"
    want_size "$app"
done
shopt -u nocaseglob

# --- Library folders -----------------------------------------------------------------
# lib.rows: list, path, name, apple, matched app, orphan guess

# Folders of the desktop and the system, never offered.
linux_system_names='^(keyrings|dconf|gnome.*|kde.*|plasma.*|kwin.*|kded.*|akonadi.*|baloo.*|gvfs.*|tracker.*|fontconfig|flatpak|Trash|Quillmoor|pulse|pipewire|wireplumber|systemd|mime|applications|icons|fonts|themes|sounds|backgrounds|desktop-directories|menus|autostart|ibus.*|xdg-desktop-portal.*|evolution|goa-1.0|nautilus|nemo|recently-used.xbel|session|sessions|gtk-.*|dbus-1|at-spi.*|user-dirs.*|mimeapps.list|xfce4|lxsession|cinnamon|mate|doc|speech-dispatcher|gstreamer-.*|mesa_shader_cache|event-sound-cache.*|org.gnome.*|org.kde.*|org.freedesktop.*)$'
mac_system_names='^(com\.apple\..*|group\.com\.apple\..*|Apple|AddressBook|CallHistoryDB|CallHistoryTransactions|CloudDocs|CrashReporter|DiskImages|Dock|FileProvider|Knowledge|MobileSync|SyncServices|iCloud|icdd|identityservicesd|networkserviceproxy|AppStore|Accounts|ContextStoreAgent|homeenergyd|Quillmoor|.*\.com\.apple\..*)$'

flatpak_installed() { [ -d "$SYS/var/lib/flatpak/app/$1" ] || [ -d "$home/.local/share/flatpak/app/$1" ]; }

: >"$W/lib.rows"
lib_entry() { # list path [matched] [orphan]
    local name=${2##*/} apple=false
    has_break "$2" && return 0
    # The dot-folders hold the Linux desktop's own folders whatever the layout.
    if [ "$layout" = mac ] && [[ $name =~ $mac_system_names ]]; then
        apple=true
    elif ! inside "$2" "$home/Library" && [[ $name =~ $linux_system_names ]]; then
        apple=true
    fi
    printf '%s\t%s\t%s\t%s\t%s\t%s\n' "$1" "$2" "$name" "$apple" "${3-}" "${4-}" >>"$W/lib.rows"
    want_size "$2"
}
layout=linux
[ -d "$home/Library" ] && layout=mac
for d in "$home"/.local/share/* "$home"/.config/*; do
    [ -d "$d" ] && [ ! -L "$d" ] && lib_entry application_support "$d"
done
for d in "$home"/.var/app/*; do
    [ -d "$d" ] && [ ! -L "$d" ] || continue
    id=${d##*/}
    if flatpak_installed "$id"; then
        lib_entry application_support "$d" "$id" false
    else
        lib_entry application_support "$d" "" true
    fi
done
for d in "$home"/.cache/*; do
    [ -d "$d" ] && [ ! -L "$d" ] && lib_entry caches "$d"
done
if [ "$layout" = mac ]; then
    for d in "$home/Library/Application Support"/*; do
        [ -d "$d" ] && [ ! -L "$d" ] && lib_entry application_support "$d"
    done
    for d in "$home/Library/Containers"/* "$home/Library/Group Containers"/*; do
        [ -d "$d" ] && [ ! -L "$d" ] || continue
        list=containers
        case $d in "$home/Library/Group Containers"/*) list=group_containers ;; esac
        id=${d##*/}
        # A container named after an installed app belongs to it: not left behind.
        if [ -n "${app_by_id[$id]+x}" ]; then
            lib_entry "$list" "$d" "$id" false
        else
            lib_entry "$list" "$d"
        fi
    done
    for d in "$home/Library/Caches"/*; do
        [ -d "$d" ] && [ ! -L "$d" ] && lib_entry caches "$d"
    done
fi

# --- caches apps keep outside the caches folder -------------------------------------
# appcache.rows: path, name, owner, area
: >"$W/appcache.rows"
for d in "$home"/.var/app/*/cache; do
    [ -d "$d" ] && [ ! -L "$d" ] || continue
    has_break "$d" && continue
    id=${d%/cache}
    id=${id##*/}
    printf '%s\t%s\t%s\t%s\n' "$d" "$id" "$id" flatpak >>"$W/appcache.rows"
    want_size "$d"
done
for d in "$home/Library/Containers"/*/Data/Library/Caches; do
    [ -d "$d" ] && [ ! -L "$d" ] || continue
    has_break "$d" && continue
    id=${d%/Data/Library/Caches}
    id=${id##*/}
    [[ $id =~ $mac_system_names ]] && continue
    owner=${app_by_id[$id]-}
    printf '%s\t%s\t%s\t%s\n' "$d" "$id" "${owner:-$id}" container >>"$W/appcache.rows"
    want_size "$d"
done
shopt -u nullglob
progress 85 "Looking for project files"

# --- tools that answer for themselves ----------------------------------------------------
# Asked only when their own service already runs, never started here, and
# given 5 seconds.

daemon_running() { # process names
    local f c
    for f in "$SYS"/proc/[0-9]*/comm; do
        { read -r c <"$f"; } 2>/dev/null || continue
        # The kernel keeps the first 15 bytes of a process's name.
        for n in "$@"; do [ "$c" = "${n:0:15}" ] && return 0; done
    done
    return 1
}

tool_path() { PATH=$TOOL_PATH command -v -- "$1" 2>/dev/null; }

# docker.rows: volume name, number of containers that use it.
has_docker=""
if docker=$(tool_path docker) && daemon_running dockerd com.docker.backend; then
    if volumes=$(timeout 5 "$docker" volume ls -q 2>/dev/null) &&
        mounts=$(timeout 5 "$docker" ps -a --no-trunc --format '{{.Mounts}}' 2>/dev/null); then
        has_docker=1
        # One line per container with the names it mounts, comma separated.
        awk 'FILENAME == ARGV[1] { gsub(/ /, ""); n = split($0, a, ","); for (i = 1; i <= n; i++) if (a[i] != "") links[a[i]]++; next }
            NF && !seen[$1]++ { printf "%s\t%d\n", $1, links[$1] }' \
            <(printf '%s\n' "$mounts") <(printf '%s\n' "$volumes") >"$W/docker.rows"
    fi
fi

# ollama.rows: model names as "ollama rm" takes them.
has_ollama=""
if ollama=$(tool_path ollama) && daemon_running ollama; then
    if models=$(timeout 5 "$ollama" list 2>/dev/null); then
        has_ollama=1
        printf '%s\n' "$models" | awk 'NR > 1 && NF { print $1 }' >"$W/ollama.rows"
    fi
fi

# --- sizes and ages of everything found -------------------------------------------------------
progress 90 "Adding up what was found"
lookup_sizes

# --- areas -----------------------------------------------------------------------------

area_if() { # id path: an area for a folder that exists and was measured
    local b
    [ -d "$2" ] || return 0
    bytes_into "$2"
    add_area "$1" "$2" "$bytes"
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

# --- project artifacts -----------------------------------------------------------------
# From the folders already measured: anything deeper and smaller than the
# walk lists is too small to matter. Tools' own folders (the home's
# dot-folders, a Library) are not projects.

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
    .venv | venv | env) [ -f "$p/pyvenv.cfg" ] && type=python_venv ;;
    target) [ -f "$proj/Cargo.toml" ] && type=rust_target ;;
    .gradle)
        for f in build.gradle build.gradle.kts settings.gradle settings.gradle.kts; do
            [ -f "$proj/$f" ] && type=gradle_project_cache && break
        done
        ;;
    build)
        for f in build.gradle build.gradle.kts CMakeLists.txt package.json meson.build pyproject.toml setup.py Makefile; do
            [ -f "$proj/$f" ] && type=build_output && break
        done
        ;;
    esac
    [ -n "$type" ] || continue
    art_paths+=("$p") art_types+=("$type") art_kb+=("$kb")
done <"$W/artifact.candidates"

# Each project's own newest change, its rebuildable folders left out: one
# listing of all the project folders.
declare -A project_newest=()
if [ ${#art_paths[@]} -gt 0 ]; then
    declare -A seen_project=()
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


# kb.tsv: path, KB of every place looked up.
for p in "${!KB[@]}"; do printf '%s\t%s\n' "$p" "${KB[$p]}"; done >"$W/kb.tsv"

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



# --- host ----------------------------------------------------------------------

os_version=""
if [ -r /etc/os-release ]; then
    os_version=$(. /etc/os-release 2>/dev/null && printf '%s' "${PRETTY_NAME:-${NAME:-}}")
fi
model=""
[ ! -r /sys/class/dmi/id/product_name ] || model=$(head -c 200 /sys/class/dmi/id/product_name 2>/dev/null | tr -d '\n')
# The account name; none for an account the system has no name for.
user=$(id -un 2>/dev/null) || user=""

[ "$scan_mode" = walked ] || notes+=("Sizes were measured by the scanner itself.")
[ "$permission_errors" -eq 0 ] || notes+=("$permission_errors places couldn't be read; their sizes are missing.")

finished=$EPOCHSECONDS
iso_time finished_at "$finished"
progress 95 "Writing the report"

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
    function object(line,   f, i, v, m, obj, k) {
        split(line, f, "\t")
        obj = ""
        for (i = 1; i <= ncol; i++) {
            if (F[i] ~ /^B/) { k = KB[f[substr(F[i], 2) + 0]]; v = (k == "" ? "" : sprintf("%.0f", k * 1024)) }
            else v = f[F[i] + 0]
            if (v == "") continue
            if (T[i] == "s") { if (v !~ UTF8) continue; v = "\"" esc(v) "\"" }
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
        while ((getline line < kbfile) > 0) {
            n = split(line, a, "\t")
            KB[substr(line, 1, length(line) - length(a[n]) - 1)] = a[n]
        }
        close(kbfile)
    }
    $1 == "R" { printf "%s", substr($0, 3); next }
    $1 == "O" {
        columns($3); done = 0
        if ((getline line < $2) > 0) { printf "%s", object(line); done = 1 }
        close($2)
        if (!done) printf "{}"
        next
    }
    $1 == "L" {
        columns($3); fcol = $4 + 0; fval = $5; first = 1
        printf "["
        while ((getline line < $2) > 0) {
            if (line !~ UTF8) continue
            if (fcol) { split(line, f, "\t"); if (f[fcol] != fval) continue }
            printf "%s\n%s", (first ? "" : ","), object(line); first = 0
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
    printf 'O\t%s\t%s\n' "$W/host.rows" macos_version:s:1,model:s:2,user:s:3,home:s:4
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
    printf 'L\t%s\t%s\n' "$W/apps.rows" name:s:1,path:s:2,bundle_id:s:3,version:s:4,last_used:s:5,last_used_days_ago:i:6,app_store:b:7,bytes:i:B2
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
{ write_report | render_plan && echo; } >"$W/report.json" || fail "can't write $out" 1
mv -fT -- "$W/report.json" "$out" || fail "can't write $out" 1
progress 100 "Done"
exit 0
