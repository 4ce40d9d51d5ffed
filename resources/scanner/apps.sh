# shellcheck shell=bash
# Part of scan.sh, sourced by it: see docs/scanner.md.
# The installed apps on Linux: desktop entries, AppImages, flatpak and snap
# apps and the distribution's packages, each with its size and last use.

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
    AWK_SHOWN=$W/desktop.apps awk -v nlocal=${#local_entries[@]} "$utf8_awk"'
        function valid(s) { return utf8(s) ? s : "" }
        function flush() {
            if (id == "") return
            print (nfile <= nlocal ? "local" : "system") "\037" valid(id) "\037" prog "\037" valid(name) "\037" valid(version) "\037" valid(wm)
            if (app && !hidden && valid(id) != "" && utf8(file))
                print file "\037" id "\037" valid(name) "\037" valid(icon) "\037" prog > shown
        }
        BEGIN {
            shown = ENVIRON["AWK_SHOWN"]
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

# Reads each path of its standard input (NUL after each) that is a regular
# file, not a link, and holds the AppImage signature, and prints "atime<TAB>KB
# <TAB>path" for it: its access time in seconds since 1970, taken before any
# of its bytes are read, and its size on disk in KiB (rounded up, as du). The signature is an ELF with the AppImage type bytes ("AI"
# and 1 or 2 at offset 8), or an ELF that is also an ISO 9660 image (the older
# form); the name proves nothing. The bytes are read without moving the access
# time where the system allows it (the user's own files): under relatime one
# read would make an AppImage unused for months "last opened today". One
# process for all of them, however many there are.
appimage_reader='
use strict;
use Fcntl qw(O_RDONLY O_NOATIME O_NOFOLLOW O_NONBLOCK O_NOCTTY SEEK_SET);
binmode STDIN;
binmode STDOUT;
$/ = "\0";
sub bytes_at {
    my ($fh, $at, $count) = @_;
    my $got = "";
    sysseek($fh, $at, SEEK_SET) or return "";
    sysread($fh, $got, $count);
    return $got;
}
while (my $path = <STDIN>) {
    chomp $path;
    my @before = lstat $path;
    next unless @before && -f _;
    my $flags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;
    my $fh;
    sysopen($fh, $path, $flags | O_NOATIME) or sysopen($fh, $path, $flags) or next;
    binmode $fh;
    my @opened = stat $fh;
    if (@opened && -f _ && $opened[0] == $before[0] && $opened[1] == $before[1]) {
        my $head = bytes_at($fh, 0, 11);
        if (substr($head, 0, 4) eq "\x7fELF" &&
            ($head =~ /^.{8}AI[\x01\x02]\z/s || bytes_at($fh, 32769, 5) eq "CD001")) {
            print "$before[8]\t", int(($before[12] + 1) / 2), "\t$path\n";
        }
    }
    close $fh;
}'

# AppImages: those the user's own desktop entries start, wherever they lie
# in the home, and those in ~/Applications; named by their entry. Only real
# ones that are the user's: a regular file with the signature, reached
# without a link on the way, outside the Trash and outside any personal store.
# Their last use is the access time the file had before the scan; their
# size is read with it, so no AppImage costs a process of its own.
appimages() {
    local app name id n version t kb used where prog icon data
    local -a found=() candidates=() real=()
    local -A entry_of=() listed=() atime=() size_kb=()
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
            ! inside "$app" "$home/.local/share/Trash" || continue
        candidates+=("$app")
    done
    [ ${#candidates[@]} -gt 0 ] || return 0
    while IFS=$'\t' read -r t kb app; do
        atime[$app]=$t
        size_kb[$app]=$kb
        real+=("$app")
    done < <(printf '%s\0' "${candidates[@]}" | perl -e "$appimage_reader" 2>/dev/null)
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
        iso_days used "${atime[$app]}"
        app_row "$name" "$app" "$id" "$version" "$used" false "$app" appimage "" "" "" "$icon"
        KB[$app]=${size_kb[$app]}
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
