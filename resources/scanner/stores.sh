# shellcheck shell=bash
# Part of scan.sh, sourced by it: see docs/scanner.md.
# Personal stores: what apps keep of the user's own data and logins is never
# offered. Also the proofs that a folder named like a tool's output is one.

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
# The table the walk spec takes the names for the walker to list from: the one
# beside the scanner's own folder, links resolved, as the parts are found, so
# the walk spec is the same however the script is reached. The report run reads
# the walker's listing only when it judges by that same table.
LISTED_STORES_FILE=${SCANNER_PARTS%/scanner}/stores.tsv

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
stores_read=""
read_stores() {
    [ -z "$stores_read" ] || return 0
    readable_file "$STORES_FILE" || fail "the table of personal stores $STORES_FILE is missing" 1
    stores_read=1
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

# What the walker lists for the store filter, so that the report run need not
# walk the app folders again (see store_candidates): below the app folders'
# bases, the files named as a store, a login or a database, the files of
# whole 512-byte pages and the folders named User or globalStorage. The bases
# come last, only once the names are all printed: a listing without every
# name is never taken for complete.
listing_directives() {
    local b
    readable_file "$LISTED_STORES_FILE" || return 0
    awk -F'\t' '/^#/ || NF != 4 || $3 == "" || $4 == "" { next }
        $1 == "file" && $4 !~ /\// { print "#list-file " $4 }' "$LISTED_STORES_FILE" || return 0
    printf '#list-file %s\n' "${LOGIN_NAMES[@]}"
    for b in $DB_EXTENSIONS; do printf '#list-file *.%s\n' "$b"; done
    printf '#list-folder %s\n' User globalStorage
    printf '#list-size-multiple 512\n'
    for b in "$home/.config" "$home/.local/share" "$home/.var/app" "$home/.cache"; do
        has_break "$b" || printf '#list-below %s\n' "$b"
    done
}

# What the store filter looks at in the app folders (dirs.apps) and caches
# (dirs.caches), at any depth: "F<TAB>bytes<TAB>path" for each file of an app
# folder, "D<TAB>0<TAB>path" for its folders named User or globalStorage,
# "C<TAB>0<TAB>path" for each file of a cache. Names with a tab or a line
# break are left out with all below them. With the walker's listing, the
# files it names stand for the rest (the others match nothing the filter
# asks for); only the folders the walk didn't list or enter are looked into
# here.
store_candidates() {
    local bad=$'*[\t\n\r]*' apps=$W/dirs.apps caches=$W/dirs.caches
    if [ "$scan_mode" = walked ] && readable_file "$walked/listed.tsv" &&
        [ "$STORES_FILE" -ef "$LISTED_STORES_FILE" ]; then
        apps=$W/dirs.apps.left caches=$W/dirs.caches.left
        LC_ALL=C AWK_W=$W awk -F'\t' '
            # Whether p or a folder above it is in the array s.
            function within(p, s) {
                for (;;) {
                    if (p in s) return 1
                    if (!sub(/\/[^\/]*$/, "", p) || p == "") return 0
                }
            }
            # Whether the walk listed everything below p.
            function reached(p) {
                for (;;) {
                    if (p in skipped) return 0
                    if (p in listed) return 1
                    if (!sub(/\/[^\/]*$/, "", p) || p == "") return 0
                }
            }
            BEGIN { W = ENVIRON["AWK_W"]; la = W "/dirs.apps.left"; lc = W "/dirs.caches.left"; printf "" > la; printf "" > lc }
            FILENAME == ARGV[1] { app[$0] = 1; next }
            FILENAME == ARGV[2] { cache[$0] = 1; next }
            {
                p = substr($0, length($1) + length($2) + 3)
                if ($1 == "L") listed[p] = 1
                else if ($1 == "X") skipped[p] = 1
                else { n++; kind[n] = $1; size[n] = $2; path[n] = p }
            }
            END {
                for (d in app) if (!reached(d)) print d > la
                for (d in cache) if (!reached(d)) print d > lc
                # A folder the walk did not enter (another disk) is looked into
                # as the app folder or cache it lies in.
                for (d in skipped) {
                    if (d in app || d in cache) continue
                    if (within(d, app)) print d > la
                    else if (within(d, cache)) print d > lc
                }
                for (i = 1; i <= n; i++) {
                    if (within(path[i], app)) print kind[i] "\t" size[i] "\t" path[i]
                    else if (kind[i] == "F" && within(path[i], cache)) print "C\t0\t" path[i]
                }
            }' "$W/dirs.apps" "$W/dirs.caches" "$walked/listed.tsv"
    fi
    [ ! -s "$apps" ] || tr '\n' '\0' <"$apps" |
        find -files0-from - \( -name "$bad" -prune \) -o \
            \( -type d \( -name User -o -name globalStorage \) -printf 'D\t0\t%p\n' \) -o \
            \( -type f -printf 'F\t%s\t%p\n' \) 2>/dev/null
    [ ! -s "$caches" ] || tr '\n' '\0' <"$caches" |
        find -files0-from - \( -name "$bad" -prune \) -o \( -type f -printf 'C\t0\t%p\n' \) 2>/dev/null
    return 0
}

# Leaves out of the rows file $1 the rows whose path (column $2) is a store,
# lies in one or holds one. With $3, the dropped paths go to that file.
drop_personal_rows() {
    [ -s "$1" ] || return 0
    LC_ALL=C AWK_W=$W AWK_HOME=$home AWK_DROPPED=${3-} AWK_ALIASES=$store_aliases awk -F'\t' -v col="$2" "$stores_awk"'
        BEGIN { HOME = ENVIRON["AWK_HOME"]; dropped = ENVIRON["AWK_DROPPED"]; load_stores(ENVIRON["AWK_W"]); load_aliases(ENVIRON["AWK_ALIASES"]) }
        { v = judged($col); if (v == "") { kept[++n] = $0; next } if (dropped != "") print v "\t" $col > dropped }
        # Written back only once every row is judged: a run that fails
        # before leaves the rows as they were.
        END { f = ARGV[1]; printf "" > f; for (i = 1; i <= n; i++) print kept[i] > f }
    ' "$1"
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
    # One pass over what they hold, at any depth.
    local logins
    printf -v logins '%s\n' "${LOGIN_NAMES[@]}"
    store_candidates | LC_ALL=C AWK_W=$W AWK_LOGINS=$logins AWK_CA=$CA_BUNDLES \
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
        xargs -d '\n' -r head -v -c 16 -- <"$W/personal.heads.in" 2>/dev/null | tr -d '\000' |
            LC_ALL=C awk '
                FILENAME == ARGV[1] { asked[$0] = 1; next }
                /^==> .* <==$/ { file = substr($0, 5, length($0) - 8); first = (file in asked); next }
                first { if (index($0, "SQLite format 3") == 1) print file; first = 0 }' "$W/personal.heads.in" - >>"$W/personal.dbs.in"
    fi
    if [ -s "$W/personal.dbs.in" ]; then
        xargs -d '\n' -r head -v -c 65536 -- <"$W/personal.dbs.in" 2>/dev/null | tr -d '\000' |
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
    : >"$W/personal.verdicts"
    [ ! -s "$W/personal.hits" ] || LC_ALL=C AWK_HITS=$W/personal.hits awk '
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
    [ ! -s "$W/personal.verdicts" ] || AWK_LIKELY=$W/likely.rows awk -F'\t' '
        FILENAME == ARGV[1] { v[$2] = $1; next }
        FILENAME == ARGV[2] {
            if (!($2 in v)) lib[++nl] = $0
            else if (!(v[$2] == "store" || ($1 == "caches" && v[$2] == "login")))
                print $2 "\t" $3 "\t" $5 >> ENVIRON["AWK_LIKELY"]
            next
        }
        {
            if (!($1 in v)) cache[++nc] = $0
            else if (v[$1] == "db") print $1 "\t" $2 "\t" >> ENVIRON["AWK_LIKELY"]
        }
        END {
            printf "" > ARGV[2]; for (i = 1; i <= nl; i++) print lib[i] > ARGV[2]
            printf "" > ARGV[3]; for (i = 1; i <= nc; i++) print cache[i] > ARGV[3]
        }
    ' "$W/personal.verdicts" "$W/lib.rows" "$W/appcache.rows"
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
