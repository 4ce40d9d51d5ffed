# shellcheck shell=bash
# Part of scan.sh, sourced by it: see docs/scanner.md.
# The apps' own folders (on Linux the data, settings and cache folders, on a
# Mac-style home its Library), the caches apps keep elsewhere, and what a
# Mac-style home alone has: app bundles and iPhone and iPad backups.

# --- Library folders -----------------------------------------------------------------
# lib.rows: list, path, name, apple, matched app, orphan guess, the folder's number

# Folders of the desktop, the session and the system, and the program's own
# (desktop.tsv beside the script, the table the program's path rule reads
# too): never offered. linux_system_names matches their names in lower case;
# installation_names are the names of the installations, nothing in which is
# offered either.
DESKTOP_FILE=${CATALOGUE_FILE%/catalogue.tsv}/desktop.tsv
[ "$DESKTOP_FILE" != "${CATALOGUE_FILE}/desktop.tsv" ] || DESKTOP_FILE=./desktop.tsv
linux_system_names=''
installation_names=()
read_desktop_folders() {
    [ -z "$linux_system_names" ] || return 0
    readable_file "$DESKTOP_FILE" || fail "the table of the desktop's folders $DESKTOP_FILE is missing" 1
    linux_system_names=$(awk -F'\t' '
        /^#/ || NF != 2 || $2 == "" || $2 ~ /\// || ($1 != "desktop" && $1 != "program" && $1 != "installation") { next }
        { r = tolower($2); gsub(/[][\\.^$+?(){}|]/, "\\\\&", r); gsub(/\*/, ".*", r); all = all (all == "" ? "" : "|") r }
        END { print "^(" all ")$" }' "$DESKTOP_FILE")
    mapfile -t installation_names < <(awk -F'\t' '
        NF == 2 && $1 == "installation" && $2 != "" && $2 !~ /[\/*]/ { print $2 }' "$DESKTOP_FILE")
}

# The installations of the table that the home holds, in any letter case,
# into installation_folders.
installation_folders=()
find_installation_folders() {
    local place name d
    read_desktop_folders
    installation_folders=()
    [ ${#installation_names[@]} -gt 0 ] || return 0
    # One pattern a name, not a loop over every app folder: the bracket makes
    # the name a pattern, which nocaseglob matches in any letter case.
    shopt -s nullglob nocaseglob
    for place in .config .local/share .local/state .cache; do
        for name in "${installation_names[@]}"; do
            # shellcheck disable=SC2043 # a pattern: none, one or several folders
            for d in "$home/$place"/["${name:0:1}"]"${name:1}"; do
                installation_folders+=("$d")
            done
        done
    done
    shopt -u nullglob nocaseglob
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
    : >"$W/appcache.rows"
    shopt -s nullglob
    app_cache_rows flatpak /cache "$home"/.var/app/*/cache
    app_cache_rows container /Data/Library/Caches "$home/Library/Containers"/*/Data/Library/Caches
    shopt -u nullglob
    progress 85 "Looking for project files"
}

# Rows of appcache.rows for the folders among $3...: named by the path found,
# listed under the path the executor reaches. The app's id is the component
# before the suffix $2; a container belongs to the app of that bundle id, and
# the system's own containers are left out.
app_cache_rows() {
    local area=$1 suffix=$2 d id owner i
    shift 2
    local -a found=() named=()
    for d in "$@"; do
        [ -d "$d" ] && [ ! -L "$d" ] && ! has_break "$d" && found+=("$d")
    done
    named=(${found[@]+"${found[@]}"})
    unlinked_paths found
    for i in "${!found[@]}"; do
        d=${found[i]}
        [ -n "$d" ] || continue
        id=${named[i]%"$suffix"}
        id=${id##*/}
        owner=$id
        if [ "$area" = container ]; then
            [[ $id =~ $mac_system_names ]] && continue
            owner=${app_by_id[$id]-}
            owner=${owner:-$id}
        fi
        printf '%s\t%s\t%s\t%s\n' "$d" "$id" "$owner" "$area" >>"$W/appcache.rows"
        want_size "$d"
    done
}

# --- Mac-style homes: iPhone and iPad backups, app bundles -------------------------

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
