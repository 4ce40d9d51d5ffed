# shellcheck shell=bash
# Part of scan.sh, sourced by it: see docs/scanner.md.
# The report: a plan of its pieces, rendered to JSON by one awk.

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
    AWK_KBFILE=$W/kb.tsv awk -F'\t' "$utf8_awk"'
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
            if (T[i] == "s") { if (!utf8(v)) continue; v = "\"" esc(v) "\"" }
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
            if (!utf8(line)) continue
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
