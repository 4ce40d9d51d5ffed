# shellcheck shell=bash
# Part of scan.sh, sourced by it: see docs/scanner.md.
# Tools asked about what they hold, the report's areas, project artifacts,
# the catalogue's places with their sizes, and the host.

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
