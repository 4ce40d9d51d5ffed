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
# Names that mark the user's own work kept in a cache (autosaves, local
# history, drafts, ...), beside the store table.
EVIDENCE_FILE=${STORES_FILE%/stores.tsv}/evidence.tsv

# File names that make a folder likely personal and a cache never offered:
# browsers' and Electron apps' logins, cookies and form data, keys,
# certificates and tokens. "*" only in front.
LOGIN_NAMES=('Login Data' 'Login Data For Account' 'Cookies' 'Web Data' 'logins.json' 'key4.db'
    'key3.db' 'cookies.sqlite' 'signons.sqlite' 'places.sqlite' 'formhistory.sqlite'
    'credentials' 'credentials.json' 'credentials.toml' 'token' 'tokens.json' 'stored_tokens'
    'access_token' 'auth.json' 'oauth_creds.json' '.netrc' '.git-credentials' '.pgpass'
    'id_rsa' 'id_ed25519' 'id_ecdsa' 'id_dsa' '*.keystore' '*.jks' '*.p12' '*.pfx' '*.keys'
    '*.pem' '*.key')
# And any file whose name ends in one of these words (alone, or after
# others and a "-", "_", "." or blank), with no extension or one of these: a
# token, a secret or a password kept in a file ("refresh_token",
# "token.json", "github-token.txt", "secret.gpg"), and a cloud service
# account's key ("service-account.json").
LOGIN_WORDS='token secret secrets credential credentials password passwords passwd'
LOGIN_WORD_EXTENSIONS='json txt toml yaml yml gpg key'
# Bundles of public certificates that tools carry along: nobody's login.
CA_BUNDLES='cacert.pem ca-bundle.pem ca-certificates.pem cacerts.pem'
# Files read as databases whatever their size; any other file of an app
# folder is read when its size is a whole number of pages (a multiple of
# 512 bytes, as every SQLite file's is) and it begins with the SQLite header.
DB_EXTENSIONS='db sqlite sqlite3 db3 anki2 anki21 anki21b vscdb aup3'
# Tables of a database that hold what people wrote, said, saved, rated or
# signed in with, optionally with "table" after the name ("TagTable").
PERSONAL_TABLES='messages?|conversations?|chats?|contacts?|cookies|logins?|credentials?|accounts?|passwords?|secrets?|tokens?|moz_places|moz_cookies|urls|visits|history|bookmarks?|notes?|cards?|revlog|review_?logs?|tags?|events?|calendars?|emails?|mails?|threads?|attachments?|wallets?|transactions?|playlists?|ratings?|autosave|keys'

# stores.pat: home-relative pattern, except, app, how its components match
# ("v" when a component ending in a version number stands for any version,
# then ";N" when component N is compared in any letter case); stores.names:
# file name pattern, app; stores.parts: the re-creatable parts of folders
# that hold a store; stores.evidence: kind (folder or file), name, of the
# evidence table.
#
# A row also covers its app's other places, read from the rows themselves:
# a row under ~/.config, ~/.local/share or ~/.cache covers the same rest in
# a Flatpak's config/, data/ or cache/ (written out here for the Flatpak
# folders that hold that name, so a Flatpak folder holding none of them is
# no holder); a row at the home's top (~/.NAME, ~/NAME) covers NAME without
# its dot in ~/.config and ~/.local/share, in any letter case; and a
# component ending in a version number (a stem with a letter, then digit
# groups joined by ".") matches the same stem with any version.
stores_read=""
read_stores() {
    [ -z "$stores_read" ] || return 0
    readable_file "$STORES_FILE" || fail "the table of personal stores $STORES_FILE is missing" 1
    readable_file "$EVIDENCE_FILE" || fail "the table of work kept in caches $EVIDENCE_FILE is missing" 1
    stores_read=1
    local bad=$'*[\t\n\r]*'
    { [ ! -d "$home/.var/app" ] ||
        find -H "$home/.var/app" -mindepth 3 -maxdepth 3 -name "$bad" -prune -o \
            \( -path '*/config/*' -o -path '*/data/*' -o -path '*/cache/*' \) -printf '%P\n' 2>/dev/null; } >"$W/stores.flatpak"
    AWK_W=$W awk -F'\t' '
        function rel(w) { return w ~ /^~\/./ ? substr(w, 3) : "" }
        function vstem(s,   st) {
            if (!match(s, /[0-9]+(\.[0-9]+)*$/) || RSTART == 1) return ""
            st = substr(s, 1, RSTART - 1)
            return (st ~ /[^0-9.]$/ && st ~ /[A-Za-z]/) ? st : ""
        }
        # A row under a base a Flatpak has its own of: indexed by its first
        # component below the base, or by that component s stem.
        function flatpak_base(r, kind, app,   b, rest, first, st) {
            if (index(r, ".config/") == 1) b = "config"
            else if (index(r, ".local/share/") == 1) b = "data"
            else if (index(r, ".cache/") == 1) b = "cache"
            else return
            rest = substr(r, index(r, "/") + 1); if (b == "data") rest = substr(rest, index(rest, "/") + 1)
            first = rest; sub(/\/.*/, "", first)
            n++; FK[n] = kind; FR[n] = rest; FA[n] = app
            BYFIRST[b SUBSEP first] = BYFIRST[b SUBSEP first] " " n
            if ((st = vstem(first)) != "") BYSTEM[b SUBSEP st] = BYSTEM[b SUBSEP st] " " n
        }
        function flatpak_rows(entry,   q, b, x, ids, m, t, j, rest) {
            if (split(entry, q, "/") != 3) return
            b = q[2]; x = q[3]
            m = split(BYFIRST[b SUBSEP x] ((vstem(x) != "") ? BYSTEM[b SUBSEP vstem(x)] : ""), ids, " ")
            for (t = 1; t <= m; t++) {
                j = ids[t] + 0; if (j in done) continue; done[j] = 1
                rest = FR[j]; sub(/^[^\/]*/, x, rest)
                if (FK[j] == "path") print ".var/app/" q[1] "/" b "/" rest "\t\t" FA[j] "\tv" > pat
                else print ".var/app/" q[1] "/" b "/" rest > parts
            }
            delete done
        }
        BEGIN {
            W = ENVIRON["AWK_W"]; pat = W "/stores.pat"; names = W "/stores.names"; parts = W "/stores.parts"
            printf "" > pat; printf "" > names; printf "" > parts; printf "" > (W "/stores.evidence")
        }
        FILENAME == ARGV[1] {
            if (/^#/ || NF != 4 || $3 == "" || $4 == "") next
            r = rel($4)
            if ($1 == "path" && r != "") {
                print r "\t\t" $3 "\tv" > pat
                flatpak_base(r, "path", $3)
                top = r; sub(/\/.*/, "", top)
                if (top !~ /^(\.config|\.local|\.cache|\.var|snap)$/) {
                    nm = top; sub(/^\./, "", nm)
                    if (nm != "") {
                        rest = substr(r, length(top) + 1)
                        print ".config/" nm rest "\t\t" $3 "\tv;2" > pat
                        print ".local/share/" nm rest "\t\t" $3 "\tv;3" > pat
                    }
                }
            }
            if ($1 == "cache_part" && r != "") { print r > parts; flatpak_base(r, "cache_part", $3) }
            if ($1 == "flatpak" && $4 !~ /\//) print ".var/app/" $4 "/*\tcache\t" $3 "\t" > pat
            if ($1 == "snap" && $4 !~ /\//) print "snap/" $4 "/*/*\t.cache\t" $3 "\t" > pat
            if ($1 == "file" && $4 !~ /\//) print $4 "\t" $3 > names
            next
        }
        FILENAME == ARGV[2] {
            if (/^#/ || NF != 2 || ($1 != "folder" && $1 != "file") || $2 == "" || $2 ~ /\//) next
            print $1 "\t" $2 > (W "/stores.evidence")
            next
        }
        { flatpak_rows($0) }' "$STORES_FILE" "$EVIDENCE_FILE" "$W/stores.flatpak"
}

# The awk functions that judge a path against the table, built into lookups
# once: load_stores(W) reads it, verdict(p) is "store" for a store, a path
# inside one or a store file, "holder" for a folder that holds a store, else
# "". Places are indexed by their literal head (the components before the
# first "*", version or any-case component), and a row whose first other
# component is a version or any-case one also by that component's key, so a
# path costs a few lookups per component; HOLDS has every proper prefix of a
# head. name_class(name) is "store", "login", "work" or "" for a file name,
# compared in lower case: exact names and "*SUFFIX" patterns by lookup,
# other globs by a regular expression each.
stores_awk='
function add_name(pat, cls,   r) {
    pat = tolower(pat)
    if (index(pat, "*") == 0) { if (RANK[cls] > RANK[NAME_EXACT[pat]]) NAME_EXACT[pat] = cls; return }
    r = substr(pat, 2)
    if (substr(pat, 1, 1) == "*" && index(r, "*") == 0) {
        if (RANK[cls] > RANK[NAME_SUFFIX[r]]) NAME_SUFFIX[r] = cls
        SUFFIX_LEN[length(r)] = 1
        return
    }
    r = pat; gsub(/[][\\.^$+?(){}|\/]/, "\\\\&", r); gsub(/\*/, ".*", r)
    NGLOB++; NAME_GLOB[NGLOB] = "^" r "$"; GLOB_CLASS[NGLOB] = cls
}
function name_class(name,   c, L, n, s, j) {
    name = tolower(name)
    c = (name in NAME_EXACT) ? NAME_EXACT[name] : ""
    n = length(name)
    for (L in SUFFIX_LEN)
        if (L + 0 <= n && ((s = substr(name, n - L + 1)) in NAME_SUFFIX) && RANK[NAME_SUFFIX[s]] > RANK[c])
            c = NAME_SUFFIX[s]
    for (j = 1; j <= NGLOB; j++)
        if (RANK[GLOB_CLASS[j]] > RANK[c] && name ~ NAME_GLOB[j]) c = GLOB_CLASS[j]
    return c
}
# Whether a file name has the shape of a login (LOGIN_WORDS), in any case.
function login_shape(name,   e) {
    name = tolower(name)
    if (match(name, /\.[a-z]+$/)) {
        e = substr(name, RSTART + 1)
        if (!(e in LOGIN_EXT)) return 0
        name = substr(name, 1, RSTART - 1)
    }
    return name ~ LOGIN_SHAPE
}
function load_login_shape(words, exts,   n, a, i) {
    n = split(exts, a, " "); for (i = 1; i <= n; i++) LOGIN_EXT[a[i]] = 1
    gsub(/ /, "|", words)
    LOGIN_SHAPE = "(^|[-_. ])((" words ")|service[-_ ]account)$"
}
# The stem of a component ending in a version number, else "".
function vstem(s,   st) {
    if (substr(s, length(s)) !~ /[0-9]/ || !match(s, /[0-9]+(\.[0-9]+)*$/) || RSTART == 1) return ""
    st = substr(s, 1, RSTART - 1)
    return (st ~ /[^0-9.]$/ && st ~ /[A-Za-z]/) ? st : ""
}
# Whether component i of row j matches the path component s.
function comp_match(j, i, s,   st) {
    if (PQ[j, i] == "*") return 1
    if ((j, i) in VER) {
        if ((st = vstem(s)) == "") return 0
        return (j, i) in CI ? tolower(st) == VER[j, i] : st == VER[j, i]
    }
    return (j, i) in CI ? tolower(s) == PQ[j, i] : s == PQ[j, i]
}
function load_stores(W,   line, f, q, n, k, i, head, pre, st, key, g, ci) {
    RANK["store"] = 3; RANK["login"] = 2; RANK["work"] = 1
    while ((getline line < (W "/stores.pat")) > 0) {
        split(line, f, "\t"); n++
        k = split(f[1], q, "/"); K[n] = k; EX[n] = f[2]
        g = f[4]; ci = (index(g, ";") ? substr(g, index(g, ";") + 1) + 0 : 0)
        head = ""; key = ""
        for (i = 1; i <= k; i++) {
            PQ[n, i] = q[i]
            if (i == ci) { CI[n, i] = 1; PQ[n, i] = tolower(q[i]) }
            if (substr(g, 1, 1) == "v" && q[i] != "*" && (st = vstem(q[i])) != "")
                VER[n, i] = (i == ci ? tolower(st) : st)
        }
        for (i = 1; i <= k && q[i] != "*" && !((n, i) in CI) && !((n, i) in VER); i++)
            head = (i == 1 ? q[1] : head "/" q[i])
        HEADLEN[n] = i - 1
        if (i <= k && q[i] != "*") {
            # Keyed by its first version or any-case component.
            key = ((n, i) in VER ? (((n, i) in CI) ? "V:" : "v:") VER[n, i] : "c:" PQ[n, i])
            BYKEY[head SUBSEP key] = ((head SUBSEP key) in BYKEY ? BYKEY[head SUBSEP key] " " : "") n
            KEYHEAD[head] = 1
        } else
            BYHEAD[head] = ((head in BYHEAD) ? BYHEAD[head] " " : "") n
        pre = ""
        for (i = 1; i < HEADLEN[n] + (key != ""); i++) { pre = (i == 1 ? q[1] : pre "/" q[i]); HOLDS[pre] = 1 }
    }
    close(W "/stores.pat")
    while ((getline line < (W "/stores.names")) > 0) { split(line, f, "\t"); add_name(f[1], "store") }
    close(W "/stores.names")
}
function place_verdict(j, c, nc,   i, k) {
    k = K[j]
    for (i = HEADLEN[j] + 1; i <= k && i <= nc; i++) if (!comp_match(j, i, c[i])) return ""
    if (nc >= k) return (EX[j] == "" || c[k] != EX[j]) ? "store" : ""
    return nc >= 2 ? "holder" : ""
}
function rows_verdict(list, c, nc,   ids, m, t, v, held) {
    held = ""
    m = split(list, ids, " ")
    for (t = 1; t <= m; t++) {
        v = place_verdict(ids[t] + 0, c, nc)
        if (v == "store") return v
        if (v != "") held = v
    }
    return held
}
function verdict(p,   name, rel, c, nc, k, key, v, held, st, s) {
    name = p; sub(/.*\//, "", name)
    if (name_class(name) == "store") return "store"
    if (index(p, HOME "/") != 1) return ""
    rel = substr(p, length(HOME) + 2)
    nc = split(rel, c, "/")
    held = (nc >= 2 && (rel in HOLDS)) ? "holder" : ""
    key = ""
    for (k = 0; k <= nc; k++) {
        if (k > 0) key = (k == 1 ? c[1] : key "/" c[k])
        if (key in BYHEAD) { v = rows_verdict(BYHEAD[key], c, nc); if (v == "store") return v; if (v != "") held = v }
        if (k == nc) break
        if (!(key in KEYHEAD)) continue
        s = c[k + 1]
        if ((key SUBSEP "c:" tolower(s)) in BYKEY) {
            v = rows_verdict(BYKEY[key SUBSEP "c:" tolower(s)], c, nc); if (v == "store") return v; if (v != "") held = v
        }
        if ((st = vstem(s)) == "") continue
        if ((key SUBSEP "v:" st) in BYKEY) {
            v = rows_verdict(BYKEY[key SUBSEP "v:" st], c, nc); if (v == "store") return v; if (v != "") held = v
        }
        if ((key SUBSEP "V:" tolower(st)) in BYKEY) {
            v = rows_verdict(BYKEY[key SUBSEP "V:" tolower(st)], c, nc); if (v == "store") return v; if (v != "") held = v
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
        { v = judged($col); if (v == "") { kept[++n] = $0; next } if (dropped != "") print v "\t" $col > dropped }
        # Written back only once every row is judged: a run that fails
        # before leaves the rows as they were.
        END { f = ARGV[1]; printf "" > f; for (i = 1; i <= n; i++) print kept[i] > f }
    ' "$1"
}

# The folders listed so far, judged by what they hold (see the top of this
# section). Runs once the Library folders, the app caches and the
# catalogue's places are listed.
withhold_personal_stores() {
    local p d name matched n
    read_stores
    find_store_aliases
    : >"$W/lib.dropped"
    drop_personal_rows "$W/appcache.rows" 1
    drop_personal_rows "$W/lib.rows" 2 "$W/lib.dropped"
    # A place the store table names is in no list, whatever the catalogue
    # says of it.
    drop_personal_rows "$W/known.rows" 8 "$W/known.dropped"
    [ ! -s "$W/known.dropped" ] || cat "$W/known.dropped" >>"$W/lib.dropped"
    # A folder that holds a store: the re-creatable parts the table names
    # in it instead, when they are no store and hold none themselves.
    LC_ALL=C AWK_W=$W AWK_HOME=$home AWK_ALIASES=$store_aliases awk -F'\t' "$stores_awk"'
        BEGIN { HOME = ENVIRON["AWK_HOME"]; load_stores(ENVIRON["AWK_W"]); load_aliases(ENVIRON["AWK_ALIASES"]) }
        FILENAME == ARGV[1] { part[HOME "/" $0] = 1; next }
        $1 == "holder" { for (q in part) if (index(q, $2 "/") == 1 && judged(q) == "") print q "\t" $2 }
    ' "$W/stores.parts" "$W/lib.dropped" | LC_ALL=C sort -u >"$W/parts.rows"
    while IFS=$'\t' read -r d p; do
        [ -d "$d" ] && [ ! -L "$d" ] || continue
        printf 'caches\t%s\t%s\tfalse\t\t\n' "$d" "${p##*/}" >>"$W/lib.rows"
        want_size "$d"
    done <"$W/parts.rows"

    # Large files: never a store, nor anything inside one.
    drop_personal_rows "$W/large.tsv" 1
    read -r large_count large_bytes < <(awk -F'\t' '{ n++; b += $2 } END { printf "%.0f %.0f\n", n, b }' "$W/large.tsv")

    # What is looked into, one folder a line with how it is listed: app
    # folders ("app"), caches ("cache": ~/.cache's folders, "appcache": the
    # Flatpaks' cache/) and the catalogue's places a cleanup would remove
    # without asking for judgment ("known"). dirs.roots has the outermost of
    # them, each read once.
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
        }
        FILENAME == ARGV[1] {
            if ($4 == "true" || !linux_app_folder($2)) next
            kind[$2] = ($1 == "application_support" ? "app" : "cache")
            next
        }
        FILENAME == ARGV[2] { if (!($1 in kind)) kind[$1] = "appcache"; next }
        {
            # Only what would be deleted for good or offered in a group that
            # needs no judgment: a place of risk safe or low a cleanup removes.
            if (($6 != "delete" && $6 != "trash" && $6 != "review") || ($5 != "safe" && $5 != "low")) next
            p = $0; for (i = 1; i <= 7; i++) p = substr(p, index(p, "\t") + 1); sub(/\t.*/, "", p)
            # A Mac-style home s Library keeps the catalogue s own reading.
            if (index(p, h "/") == 1 && index(p, h "/Library/") != 1 && !(p in kind)) kind[p] = "known"
        }
        END {
            all = W "/dirs.all"; roots = W "/dirs.roots"; printf "" > all; printf "" > roots
            for (d in kind) {
                print kind[d] "\t" d > all
                # Only a folder below the home s own folders can hold one.
                m = split(substr(d, length(h) + 2), q, "/"); p = h; outer = 1
                for (i = 1; i < m && outer; i++) { p = p "/" q[i]; if (i > 1 && (p in kind)) outer = 0 }
                if (outer) print d > roots
            }
        }
    ' "$W/lib.rows" "$W/appcache.rows" "$W/known.rows"
    : >"$W/personal.hits"
    : >"$W/personal.verdicts"
    [ -s "$W/dirs.roots" ] || return 0
    # One pass over what they hold, at any depth.
    local logins
    printf -v logins '%s\n' "${LOGIN_NAMES[@]}"
    store_candidates | LC_ALL=C AWK_W=$W AWK_LOGINS=$logins AWK_CA=$CA_BUNDLES \
        AWK_EXT=$DB_EXTENSIONS AWK_WORDS=$LOGIN_WORDS AWK_WORD_EXT=$LOGIN_WORD_EXTENSIONS awk -F'\t' "$stores_awk"'
        BEGIN {
            W = ENVIRON["AWK_W"]; load_stores(W)
            n = split(ENVIRON["AWK_LOGINS"], a, "\n"); for (i = 1; i <= n; i++) if (a[i] != "") add_name(a[i], "login")
            n = split(ENVIRON["AWK_CA"], a, " "); for (i = 1; i <= n; i++) ca[a[i]] = 1
            n = split(ENVIRON["AWK_EXT"], a, " "); for (i = 1; i <= n; i++) ext[a[i]] = 1
            load_login_shape(ENVIRON["AWK_WORDS"], ENVIRON["AWK_WORD_EXT"])
            while ((getline line < (W "/stores.evidence")) > 0) {
                split(line, f, "\t")
                if (f[1] == "file") add_name(f[2], "work")
                else if (index(f[2], "*")) { r = tolower(f[2]); gsub(/[][\\.^$+?(){}|\/]/, "\\\\&", r); gsub(/\*/, ".*", r); work_glob[++nw] = "^" r "$" }
                else work_folder[tolower(f[2])] = 1
            }
            hits = W "/personal.hits"; dbs = W "/personal.dbs.in"; heads = W "/personal.heads.in"; meta = W "/personal.vfsmeta"
            printf "" > hits; printf "" > dbs; printf "" > heads; printf "" > meta
        }
        function work_folder_name(s,   j) {
            s = tolower(s)
            if (s in work_folder) return 1
            for (j = 1; j <= nw; j++) if (s ~ work_glob[j]) return 1
            return 0
        }
        {
            p = substr($0, length($1) + length($2) + 3)
            name = p; sub(/.*\//, "", name)
            parent = substr(p, 1, length(p) - length(name) - 1)
            if ($1 == "U") { print "unreadable\t" p > hits; next }
            if ($1 == "D") {
                lname = tolower(name)
                if (work_folder_name(name)) print "work\t" p > hits
                else if (name == "vfsMeta") print p > meta
                else if (lname == "cur" || lname == "new" || lname == "tmp") {
                    # A Maildir: cur, new and tmp side by side.
                    if (!((parent, lname) in maildir)) { maildir[parent, lname] = 1; if (++maildirs[parent] == 3) print "work\t" parent > hits }
                } else if (name == "globalStorage") {
                    if (parent ~ /\/User$/) print "db\t" parent > hits
                    beside_gs[parent] = 1
                } else if (name == "User") beside_user[parent] = 1
                next
            }
            c = name_class(name)
            if (c == "" && login_shape(name)) c = "login"
            if (c == "login" && (tolower(name) in ca)) c = ""
            if (c != "") { print c "\t" p > hits; next }
            e = tolower(name); if (sub(/.*\./, "", e) && (e in ext)) { print p > dbs; next }
            if ($2 >= 512 && $2 % 512 == 0) print p > heads
        }
        END { for (d in beside_gs) if (d in beside_user) print "db\t" d "/User" > hits }'

    # Files written through a remote mount wait in its cache until they are
    # sent: a vfsMeta folder whose entry for a file says it is dirty keeps
    # that file and its entry (the entry is a short JSON text).
    if [ -s "$W/personal.vfsmeta" ]; then
        tr '\n' '\0' <"$W/personal.vfsmeta" | find -files0-from - -type f -size -65k ! -name $'*[\t\n\r]*' -print0 2>/dev/null |
            xargs -0 -r head -v -c 4096 -- 2>/dev/null | tr -d '\000' |
            LC_ALL=C awk '
                /^==> .* <==$/ { file = substr($0, 5, length($0) - 8); next }
                file != "" && /"[Dd]irty"[ \t]*:[ \t]*true/ {
                    twin = file; sub(/\/vfsMeta\//, "/vfs/", twin)
                    print "work\t" file; print "work\t" twin; file = ""
                }' >>"$W/personal.hits"
    fi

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

    # Each folder with the most telling of what it holds, at any depth: a
    # store file, then a part that can't be read, a login, the user's work,
    # then a database of the user's own things. A folder holding work keeps
    # the paths that lead to what it found (personal.paths), to offer the
    # rest of it.
    [ ! -s "$W/personal.hits" ] || LC_ALL=C AWK_W=$W awk -F'\t' '
        BEGIN { rank["store"] = 5; rank["unreadable"] = 4; rank["login"] = 3; rank["work"] = 2; rank["db"] = 1 }
        FILENAME == ARGV[1] { hit[++n] = $0; next }
        { d[substr($0, length($1) + 2)] = $1 }
        END {
            paths = ENVIRON["AWK_W"] "/personal.paths"; printf "" > paths
            for (i = 1; i <= n; i++) {
                t = hit[i]; sub(/\t.*/, "", t); h = substr(hit[i], length(t) + 2)
                for (p = h; ; ) {
                    if ((p in d) && rank[t] > rank[best[p]]) best[p] = t
                    if (p in d) print p "\t" h > paths
                    if (!sub(/\/[^\/]*$/, "", p) || p == "") break
                }
            }
            for (p in best) print best[p] "\t" p
        }' "$W/personal.hits" "$W/dirs.all" >"$W/personal.verdicts"

    : >"$W/likely.rows"
    : >"$W/work.rows"
    # Withheld: folders holding a store file or a part that can't be read,
    # caches holding a login. Caches holding the user's work: only their
    # other parts, as App caches (work.rows). App folders holding a login or
    # work, and anything holding a database of the user's own things: likely
    # personal, never offered as plain app data, App caches or a catalogued
    # item. A catalogued place is judged as a cache in a cache folder, else
    # as an app folder.
    [ ! -s "$W/personal.verdicts" ] || AWK_LIKELY=$W/likely.rows AWK_WORK=$W/work.rows AWK_HOME=$home awk -F'\t' '
        function cache_place(p) {
            return index(p, home "/.cache/") == 1 || p ~ ("^" qhome "/\\.var/app/[^/]+/(cache|\\.cache)/")
        }
        BEGIN {
            home = ENVIRON["AWK_HOME"]; qhome = home; gsub(/[][\\.^$+?(){}|*]/, "\\\\&", qhome)
            likely = ENVIRON["AWK_LIKELY"]; work = ENVIRON["AWK_WORK"]
        }
        FILENAME == ARGV[1] { v[$2] = $1; next }
        FILENAME == ARGV[2] {
            t = ($1 == "caches" ? "cache" : "app")
            if (!($2 in v)) lib[++nl] = $0
            else if (v[$2] == "db" || (t == "app" && (v[$2] == "login" || v[$2] == "work"))) print $2 "\t" $3 "\t" $5 >> likely
            else if (v[$2] == "work") print $2 "\t" ($5 != "" ? $5 : $3) >> work
            next
        }
        FILENAME == ARGV[3] {
            if (!($1 in v)) cache[++nc] = $0
            else if (v[$1] == "db") print $1 "\t" $2 "\t" >> likely
            else if (v[$1] == "work") print $1 "\t" $3 >> work
            next
        }
        {
            p = $0; for (i = 1; i <= 7; i++) p = substr(p, index(p, "\t") + 1); sub(/\t.*/, "", p)
            if (!(p in v)) { known[++nk] = $0; next }
            name = p; sub(/.*\//, "", name)
            # Read as a cache in a cache folder, else as an app folder.
            if (cache_place(p)) {
                if (v[p] == "work") print p "\t" $3 >> work
                else if (v[p] == "db") print p "\t" name "\t" $3 >> likely
            } else if (v[p] == "db" || v[p] == "work" || v[p] == "login") print p "\t" name "\t" $3 >> likely
        }
        END {
            printf "" > ARGV[2]; for (i = 1; i <= nl; i++) print lib[i] > ARGV[2]
            printf "" > ARGV[3]; for (i = 1; i <= nc; i++) print cache[i] > ARGV[3]
            printf "" > ARGV[4]; for (i = 1; i <= nk; i++) print known[i] > ARGV[4]
        }
    ' "$W/personal.verdicts" "$W/lib.rows" "$W/appcache.rows" "$W/known.rows"
    [ ! -s "$W/work.rows" ] || offer_other_parts
    # One id each: entries sharing an id are told apart by a path suffix,
    # and "notes data: .config" says less than "notes data".
    n=0
    while IFS=$'\t' read -r p name matched; do
        n=$((n + 1))
        add_known "personal.likely_$n" apps "${matched:-$name}" app_data high review "" "$p" \
            "Holds a database, a sign-in or your own work, so it likely keeps your own messages, notes, logins or unsaved files. Open the app to remove what you don't need, or look inside first."
    done <"$W/likely.rows"
}

# The other parts of each folder that holds the user's work (work.rows:
# folder, the name its parts go by): the folders beside each folder on the
# way down to what was found, offered as App caches. What was found, and the
# folders that lead to it, stay; a part the table names or one that holds a
# store is no part.
offer_other_parts() {
    local d name
    # The folders on the way, from each holder down to what it holds.
    LC_ALL=C AWK_W=$W awk -F'\t' '
        FILENAME == ARGV[1] { holder[$1] = $2; next }
        ($1 in holder) {
            h = $2; on[h] = 1
            for (p = h; p != $1 && sub(/\/[^\/]*$/, "", p); ) { on[p] = 1; level[p] = $1 }
        }
        END {
            W = ENVIRON["AWK_W"]
            for (p in on) print p > (W "/work.on")
            for (p in level) print p "\t" level[p] > (W "/work.levels")
        }' "$W/work.rows" "$W/personal.paths"
    [ -s "$W/work.levels" ] || return 0
    cut -f1 "$W/work.levels" | tr '\n' '\0' |
        find -files0-from - -mindepth 1 -maxdepth 1 -type d ! -name $'*[\t\n\r]*' -printf '%p\n' 2>/dev/null |
        LC_ALL=C AWK_W=$W AWK_HOME=$home AWK_ALIASES=$store_aliases awk -F'\t' "$stores_awk"'
            BEGIN { W = ENVIRON["AWK_W"]; HOME = ENVIRON["AWK_HOME"]; load_stores(W); load_aliases(ENVIRON["AWK_ALIASES"]) }
            FILENAME == ARGV[1] { holder[$1] = $2; next }
            FILENAME == ARGV[2] { on[$0] = 1; next }
            FILENAME == ARGV[3] { level[$1] = $2; next }
            {
                if ($0 in on) next
                parent = $0; sub(/\/[^\/]*$/, "", parent)
                if (!(parent in level) || judged($0) != "") next
                print $0 "\t" holder[level[parent]]
            }' "$W/work.rows" "$W/work.on" "$W/work.levels" - | LC_ALL=C sort -u >"$W/work.parts"
    while IFS=$'\t' read -r d name; do
        [ -d "$d" ] && [ ! -L "$d" ] || continue
        printf 'caches\t%s\t%s\tfalse\t%s\t\n' "$d" "${d##*/}" "$name" >>"$W/lib.rows"
        want_size "$d"
    done <"$W/work.parts"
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
