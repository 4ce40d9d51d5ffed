# shellcheck shell=bash
# Part of scan.sh, sourced by it: see docs/scanner.md.
# Large files, the catalogue's places and tool folders, and what the system
# keeps beside its packages: unused flatpak runtimes, old snap revisions, swap
# files.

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

# The program's own files, never offered: its installation beside scan.sh
# (<prefix>/share/quillmoor), the running program ($QUILLMOOR_PROGRAM, which
# the program sets) and its data folder. Each as written and resolved.
own_files=()
list_own_files() {
    local dir prefix p
    local -a places=()
    dir=$(cd -- "${SCANNER_FILE%/*}" 2>/dev/null && pwd) || dir=""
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
        find_installation_folders
        [ ${#installation_folders[@]} -eq 0 ] || printf -v p '%s\n' "${installation_folders[@]}"
        [ ${#installation_folders[@]} -eq 0 ] || tools+=$p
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

# The user's data folder, as the program finds it: $XDG_DATA_HOME (which the
# program sets from its profile, or leaves unset) when it is an absolute
# path, else ~/.local/share.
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

# A place under ~/.config, ~/.local/share or ~/.cache is also where the same
# app keeps it as a Flatpak: in its folder's config/, data/ or cache/, or
# in the .config, .local/share or .cache of that folder when the app takes
# it for its home. The pattern and those forms, into the array patterns.
patterns=()
flatpak_patterns() {
    local rest
    patterns=("$1")
    [ -d "$home/.var/app" ] || return 0
    # shellcheck disable=SC2088 # literal "~/" of the catalogue
    case $1 in
    '~/.config/'?*) rest=${1#'~/.config/'} && patterns+=("~/.var/app/*/config/$rest" "~/.var/app/*/.config/$rest") ;;
    '~/.local/share/'?*) rest=${1#'~/.local/share/'} && patterns+=("~/.var/app/*/data/$rest" "~/.var/app/*/.local/share/$rest") ;;
    '~/.cache/'?*) rest=${1#'~/.cache/'} && patterns+=("~/.var/app/*/cache/$rest" "~/.var/app/*/.cache/$rest") ;;
    esac
}

# The places of the catalogue $1 that a cleanup would remove (delete, trash
# or review) in a group that needs no judgment (risk safe or low), lying in
# the home, one a line: what the store filter reads inside, as it reads the
# apps' folders. For the walker's listing.
removable_places() {
    local record id group app kind risk action in pattern note extra p
    local -a found=()
    readable_file "$1" || return 0
    pattern_bases
    while IFS=$'\037' read -r record id group app kind risk action in pattern note extra; do
        [ "$record" = place ] && [ -n "$note" ] && [ -z "$extra" ] || continue
        case $action in delete | trash | review) ;; *) continue ;; esac
        case $risk in safe | low) ;; *) continue ;; esac
        flatpak_patterns "$pattern"
        for pattern in "${patterns[@]}"; do
            expand_pattern "$pattern" found
            for p in ${found[@]+"${found[@]}"}; do
                [ -d "$p" ] && inside "$p" "$home" && ! has_break "$p" && printf '%s\n' "$p"
            done
        done
    done < <(awk -F'\t' '!/^#/ && NF { gsub(/\037/, " "); $1 = $1; print }' OFS='\037' "$1")
    return 0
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
            flatpak_patterns "$pattern"
            for pattern in "${patterns[@]}"; do
                expand_pattern "$pattern" found
                for p in ${found[@]+"${found[@]}"}; do
                    rows+=("$id"$'\037'"$group"$'\037'"$app"$'\037'"$kind"$'\037'"$risk"$'\037'"$action"$'\037'"$in"$'\037'"$note")
                    places+=("$p")
                done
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
    local -A used=()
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
        [ -z "$ref" ] || used[$ref]=1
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
            [ -z "${used[$ref]-}" ] || continue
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
    local -A current_of=()
    shopt -s nullglob
    for snapfile in "$SYS"/var/lib/snapd/snaps/*_*.snap; do
        base=${snapfile##*/}
        base=${base%.snap}
        name=${base%_*}
        rev=${base##*_}
        [ -n "$name" ] || continue
        # One look per snap, whatever the number of its revisions.
        [ -n "${current_of[$name]+set}" ] ||
            current_of[$name]=$(readlink -- "$SYS/snap/$name/current" 2>/dev/null)
        current=${current_of[$name]}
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
