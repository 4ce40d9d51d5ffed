/*
 * Table tests for refusalReason, which decides whether a cleanup may touch a path under the macOS
 * or Linux platform profile and, if not, returns a refusal with a short title and a message. Each
 * RuleCase gives a profile, a path and the expected title and message, or no title for an allowed
 * path. JudgesThePath compares both as one string. Further tests check three things: the Linux
 * profile refuses every macOS refusal with the same title, the program's own data folder follows
 * the XDG data home setting, and paths holding NUL or replacement characters count as not exact.
 */
#include "cleanup/PathRule.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using namespace qm;

namespace {

// Messages are compared verbatim, so any change of wording in the rules must be made here too.
// This refusal wins over every other rule: a tilde under /usr is "Not here", not "System".
const char* const kNotHere = "This path isn't exact, so Quillmoor won't touch it.";
// Given for "/" and for a path made only of slashes, since runs of slashes collapse.
const char* const kWholeDisk = "This is the whole disk.";
// Given under the macOS system tops, /etc, /var, /private/var and /private/etc included.
// /private/tmp and /opt/homebrew stay allowed, and the system rule is checked before the
// photo-library one.
const char* const kMacSystem = "This is part of macOS. Quillmoor never removes system files.";
// Given under Linux system tops such as /proc, /boot, /tmp, /run, /lost+found and /var, /var/home
// itself included, and for the desktop's shared folders in any letter case. A file inside such a
// folder, like one menu entry, is allowed.
const char* const kLinuxSystem = "This is part of Linux. Quillmoor never removes system files.";
// Given for a path component ending in .photoslibrary and anything inside it, on both profiles;
// the suffix in the middle of a name does not count.
const char* const kPhotos = "Remove photos inside the Photos app, so your library stays intact.";
// On macOS this goes to the mail and Mobile Documents folders in a home's Library and everything
// inside them. The keychains folder of /Library at disk level stays allowed.
const char* const kInTheApp =
    "Mail, Messages, keychains and synced folders are managed by their apps. Deleting files "
    "here can lose data or delete it in the cloud.";
// Given for .ssh, .gnupg, keyrings and browser profiles directly in a home, and for the
// app-sandbox root ~/.var/app. It also covers the macOS-style Library mail and keychain rows under
// any Linux home form. A .ssh deeper down or a look-alike name such as .sshx stays allowed.
const char* const kLinuxInTheApp =
    "Mail, browser profiles, keys and keyrings are managed by their apps. Deleting files here "
    "can lose data or delete it in the cloud.";
// Given for a file named exactly Docker.raw anywhere, for the vms folder under that container's
// Data and for any path containing that text, vmsOld included. A longer file name or a look-alike
// container name stays allowed.
const char* const kDocker = "Docker's disk image must be cleaned from inside Docker.";
// Given for a top-level folder itself, such as /private, /Applications, /Volumes, /home or /mnt.
// Things inside them stay allowed, and an unknown top such as /Data is allowed outright.
const char* const kMainOfDisk =
    "This is a main folder of your disk. Pick things inside it instead.";
// Given for any folder directly in a home, Library and .local/share included, in every home form.
// A name starting with .. at that level gets this rather than "Not here".
const char* const kMainOfHome =
    "This is a main folder of your home folder. Pick things inside it instead.";
// Given for a folder directly in /Library; what lies inside it stays allowed.
const char* const kMainOfLibrary =
    "This is a main folder of /Library. Pick things inside it instead.";
// Given for a home folder itself: /Users/name on both profiles, and /home/name, /root,
// /var/home/name and /var/roothome on Linux.
const char* const kWholeHome = "This is a whole home folder. Pick things inside it instead.";
const char* const kShared =
    "This is the folder every account on this Mac shares. Pick things inside it instead.";
// Store messages name the app. Rows give them for the store and anything in it, wherever a home, a
// sandbox's config folder or a per-revision folder puts it. The app's cache beside the store stays
// allowed.
const char* const kSignal = "This is managed by Signal. Deleting files here can lose data or "
                            "delete it in the cloud.";
const char* const kChrome = "This is managed by Google Chrome. Deleting files here can lose data "
                            "or delete it in the cloud.";
const char* const kKeePass =
    "This is managed by KeePass. Deleting files here can lose data or delete it in the cloud.";
const char* const kHuggingFace = "This is managed by Hugging Face. Deleting files here can lose "
                                 "data or delete it in the cloud.";
// Hold messages go to a folder that contains a store without being one, such as an app's sandbox
// root, its current revision, or a cache holding a login token. Siblings such as a models folder
// or installed games stay allowed.
const char* const kHoldsSignal = "This holds data that Signal manages. Deleting files here can "
                                 "lose data or delete it in the cloud.";
const char* const kHoldsSteam = "This holds data that Steam manages. Deleting files here can "
                                "lose data or delete it in the cloud.";
const char* const kHoldsHuggingFace = "This holds data that Hugging Face manages. Deleting files "
                                      "here can lose data or delete it in the cloud.";
// Builds each managed-by message by joining string literals, so the text has the same form as the
// hand-written managed-by messages above. These rows also show the store rules matching in any
// letter case, in any sandbox's config, data or cache folder, and for any later version of a
// versioned name. A bare stem or a stem with other letters stays allowed.
#define QM_MANAGED_BY(app)                                                                         \
    "This is managed by " app ". Deleting files here can lose data or delete it in the cloud."
const char* const kObsidian = QM_MANAGED_BY("Obsidian");
const char* const kAnki = QM_MANAGED_BY("Anki");
const char* const kThunderbird = QM_MANAGED_BY("Thunderbird");
const char* const kZotero = QM_MANAGED_BY("Zotero");
const char* const kPidgin = QM_MANAGED_BY("Pidgin");
const char* const kGimp = QM_MANAGED_BY("GIMP");
const char* const kArdour = QM_MANAGED_BY("Ardour");
const char* const kSublime = QM_MANAGED_BY("Sublime Text");
#undef QM_MANAGED_BY
// Given for the program's folder directly in ~/.config or ~/.local/share, in any letter case and
// any home form, and for everything inside it.
const char* const kProgramsOwn =
    "This is managed by Quillmoor. Deleting files here can lose data or delete it in the cloud.";
// Linux form of kShared: it says "computer" where the macOS one says "Mac".
const char* const kLinuxShared =
    "This is the folder every account on this computer shares. Pick things inside it instead.";

// title == nullptr: the path is allowed.
struct RuleCase {
    // Must point to kMac or kLinux: the name generator picks the test-name prefix by comparing
    // this address.
    const Platform* platform;
    const char* name;
    const char* path;
    // A row may set a title with a null message, and then only the title is checked.
    const char* title;
    const char* message;
};

// The profiles are taken by address from the factory results, so every row shares the same two
// objects.
const Platform* const kMac = &Platform::forMacOS();
const Platform* const kLinux = &Platform::forLinux();

// Both the refusal and the expectation become "title / message" or "allowed", so one EXPECT_EQ
// shows the whole mismatch.
std::string describe(const std::optional<Refusal>& refusal) {
    if (!refusal)
        return "allowed";
    return refusal->title.toStdString() + " / " + refusal->message.toStdString();
}

// A case without a message checks the title only.
std::string describe(const RuleCase& rule) {
    if (!rule.title)
        return "allowed";
    // A null message yields "title / ", which matches a real refusal only after JudgesThePath
    // clears its message.
    return std::string(rule.title) + " / " + (rule.message ? rule.message : "");
}

// A path that is relative or empty, or that holds ~, *, ?, [ or a . or .. component, is "Not here"
// before any other rule. Runs of slashes collapse, so // is the root and /Users//bob///Downloads/
// is a main folder of a home. System and home rules match whole components with case kept, so
// /users/bob is allowed. A home form only counts on the profile that has it, except that Linux
// also knows the macOS /Users homes.
const RuleCase kRules[] = {
    RuleCase{kMac, "Relative", "Users/a/x", "Not here", kNotHere},
    RuleCase{kMac, "Empty", "", "Not here", kNotHere},
    RuleCase{kMac, "Tilde", "/Users/a/~tmp", "Not here", kNotHere},
    RuleCase{kMac, "Asterisk", "/Users/a/Downloads/*.zip", "Not here", kNotHere},
    RuleCase{kMac, "QuestionMark", "/Users/a/Downloads/a?", "Not here", kNotHere},
    RuleCase{kMac, "Bracket", "/Users/a/Downloads/[1]", "Not here", kNotHere},
    RuleCase{kMac, "TildeBeatsSystem", "/usr/~x", "Not here", kNotHere},
    RuleCase{kMac, "DotDot", "/Users/a/../b", "Not here", kNotHere},
    RuleCase{kMac, "Dot", "/Users/a/./b", "Not here", kNotHere},
    RuleCase{kMac, "DotDotInsideName", "/Users/a/Downloads/..b", nullptr, nullptr},
    RuleCase{kMac, "DotDotPrefixAtHomeLevel", "/Users/a/..b", "Too broad", kMainOfHome},
    RuleCase{kMac, "Root", "/", "Too broad", kWholeDisk},
    RuleCase{kMac, "OnlySlashes", "//", "Too broad", kWholeDisk},
    RuleCase{kMac, "SystemTop", "/usr/local/bin/x", "System", kMacSystem},
    RuleCase{kMac, "SystemTopAlone", "/etc", "System", kMacSystem},
    RuleCase{kMac, "PrivateVar", "/private/var/folders/x", "System", kMacSystem},
    RuleCase{kMac, "PrivateEtc", "/private/etc", "System", kMacSystem},
    RuleCase{kMac, "PrivateTmp", "/private/tmp/x", nullptr, nullptr},
    RuleCase{kMac, "PrivateAlone", "/private", "Too broad", kMainOfDisk},
    RuleCase{kMac, "Homebrew", "/opt/homebrew/x", nullptr, nullptr},
    RuleCase{kMac, "SystemBeatsPhotos", "/var/a.photoslibrary", "System", kMacSystem},
    RuleCase{kMac, "PhotosLibraryInside", "/Users/a/Pictures/Photos Library.photoslibrary/masters",
             "In Photos", kPhotos},
    RuleCase{kMac, "PhotosLibraryItself", "/Users/a/Pictures/Photos Library.photoslibrary",
             "In Photos", kPhotos},
    RuleCase{kMac, "PhotosLibraryInMiddleOfName", "/Users/a/Pictures/x.photoslibrary.bak", nullptr,
             nullptr},
    RuleCase{kMac, "MailInside", "/Users/a/Library/Mail/V10", "In the app", kInTheApp},
    RuleCase{kMac, "MailItself", "/Users/a/Library/Mail", "In the app", kInTheApp},
    RuleCase{kMac, "MobileDocuments", "/Users/a/Library/Mobile Documents/x", "In the app",
             kInTheApp},
    RuleCase{kMac, "KeychainsOfSystemLibrary", "/Library/Keychains/x", nullptr, nullptr},
    RuleCase{kMac, "UserLibrary", "/Users/a/Library", "Too broad", kMainOfHome},
    RuleCase{kMac, "DockerImage",
             "/Users/a/Library/Containers/com.docker.docker/Data/vms/0/data/Docker.raw",
             "Use Docker", kDocker},
    RuleCase{kMac, "DockerVmsFolder", "/Users/a/Library/Containers/com.docker.docker/Data/vms",
             "Use Docker", kDocker},
    RuleCase{kMac, "DockerVmsFolderText", "/Users/a/x/com.docker.docker/Data/vmsOld/1",
             "Use Docker", kDocker},
    RuleCase{kMac, "DockerVmsLookAlike", "/Users/a/x/com.docker.dockerX/Data/vms", nullptr,
             nullptr},
    RuleCase{kMac, "DockerRawElsewhere", "/Users/a/backup/Docker.raw", "Use Docker", kDocker},
    RuleCase{kMac, "DockerRawInName", "/Users/a/backup/Docker.raw.old", nullptr, nullptr},
    RuleCase{kMac, "Applications", "/Applications", "Too broad", kMainOfDisk},
    RuleCase{kMac, "Volumes", "/Volumes", "Too broad", kMainOfDisk},
    RuleCase{kMac, "UnknownTop", "/Data", nullptr, nullptr},
    RuleCase{kMac, "AnApp", "/Applications/Foo.app", nullptr, nullptr},
    RuleCase{kMac, "OnAVolume", "/Volumes/Disk/x", nullptr, nullptr},
    RuleCase{kMac, "LibraryCaches", "/Library/Caches", "Too broad", kMainOfLibrary},
    RuleCase{kMac, "InsideLibraryCaches", "/Library/Caches/x", nullptr, nullptr},
    RuleCase{kMac, "SharedHome", "/Users/Shared", "Too broad", kShared},
    RuleCase{kMac, "AHome", "/Users/bob", "Too broad", kWholeHome},
    RuleCase{kMac, "MainFolderOfHome", "/Users/bob/Downloads", "Too broad", kMainOfHome},
    RuleCase{kMac, "InsideHome", "/Users/bob/Downloads/x.zip", nullptr, nullptr},
    RuleCase{kMac, "RepeatedSlashes", "/Users//bob///Downloads/", "Too broad", kMainOfHome},
    RuleCase{kMac, "LinuxHomeIsNoHomeHere", "/home/alice", nullptr, nullptr},
    RuleCase{kMac, "CaseMatters", "/users/bob", nullptr, nullptr},
    RuleCase{kLinux, "AHome", "/home/alice", "Too broad", kWholeHome},
    RuleCase{kLinux, "RootsHome", "/root", "Too broad", kWholeHome},
    RuleCase{kLinux, "HomesTop", "/home", "Too broad", kMainOfDisk},
    RuleCase{kLinux, "MainFolderOfHome", "/home/alice/Documents", "Too broad", kMainOfHome},
    RuleCase{kLinux, "MainFolderOfRootsHome", "/root/Documents", "Too broad", kMainOfHome},
    RuleCase{kLinux, "InsideHome", "/home/alice/Documents/x.zip", nullptr, nullptr},
    RuleCase{kLinux, "InsideRootsHome", "/root/Documents/x.zip", nullptr, nullptr},
    RuleCase{kLinux, "Proc", "/proc/1", "System", kLinuxSystem},
    RuleCase{kLinux, "Boot", "/boot/vmlinuz", "System", kLinuxSystem},
    RuleCase{kLinux, "Tmp", "/tmp/x", "System", kLinuxSystem},
    RuleCase{kLinux, "Run", "/run/user/1000", "System", kLinuxSystem},
    RuleCase{kLinux, "LostAndFound", "/lost+found", "System", kLinuxSystem},
    RuleCase{kLinux, "Ssh", "/home/alice/.ssh", "In the app", kLinuxInTheApp},
    RuleCase{kLinux, "SshKey", "/home/alice/.ssh/id_ed25519", "In the app", kLinuxInTheApp},
    RuleCase{kLinux, "RootsGnupg", "/root/.gnupg", "In the app", kLinuxInTheApp},
    RuleCase{kLinux, "Keyrings", "/home/alice/.local/share/keyrings/login.keyring", "In the app",
             kLinuxInTheApp},
    RuleCase{kLinux, "BrowserProfiles", "/home/alice/.mozilla/firefox", "In the app",
             kLinuxInTheApp},
    RuleCase{kLinux, "LikeSshButNot", "/home/alice/.sshx/y", nullptr, nullptr},
    RuleCase{kLinux, "SshDeeperDown", "/home/alice/backup/.ssh/x", nullptr, nullptr},
    RuleCase{kLinux, "LocalShare", "/home/alice/.local/share", "Too broad", kMainOfHome},
    RuleCase{kLinux, "RootsLocalShare", "/root/.local/share/", "Too broad", kMainOfHome},
    RuleCase{kLinux, "InsideLocalShare", "/home/alice/.local/share/app", nullptr, nullptr},
    // Holds the state of apps in the store table (a sync tool's keys, say).
    RuleCase{kLinux, "LocalState", "/home/alice/.local/state", "In the app", nullptr},
    RuleCase{kLinux, "Mnt", "/mnt", "Too broad", kMainOfDisk},
    RuleCase{kLinux, "OnAMount", "/mnt/disk/x", nullptr, nullptr},
    RuleCase{kLinux, "DotDot", "/home/alice/../bob", "Not here", kNotHere},
    RuleCase{kLinux, "Root", "/", "Too broad", kWholeDisk},
    // Homes of image-based systems live under /var, which stays the system's.
    RuleCase{kLinux, "VarHome", "/var/home/alice", "Too broad", kWholeHome},
    RuleCase{kLinux, "VarRootHome", "/var/roothome", "Too broad", kWholeHome},
    RuleCase{kLinux, "InsideVarHome", "/var/home/alice/Downloads/x.iso", nullptr, nullptr},
    RuleCase{kLinux, "InsideVarRootHome", "/var/roothome/Downloads/x.iso", nullptr, nullptr},
    RuleCase{kLinux, "MainFolderOfVarHome", "/var/home/alice/Downloads", "Too broad", kMainOfHome},
    RuleCase{kLinux, "VarHomeSsh", "/var/home/alice/.ssh/id_rsa", "In the app", kLinuxInTheApp},
    RuleCase{kLinux, "VarRootHomeGnupg", "/var/roothome/.gnupg", "In the app", kLinuxInTheApp},
    RuleCase{kLinux, "VarHomeLocalShare", "/var/home/alice/.local/share", "Too broad", kMainOfHome},
    RuleCase{kLinux, "VarHomeItself", "/var/home", "System", kLinuxSystem},
    RuleCase{kLinux, "Var", "/var", "System", kLinuxSystem},
    RuleCase{kLinux, "VarLib", "/var/lib/x", "System", kLinuxSystem},
    RuleCase{kLinux, "LikeVarRootHomeButNot", "/var/roothome2/x", "System", kLinuxSystem},
    RuleCase{kMac, "VarHomeIsTheSystemHere", "/var/home/alice/x", "System", kMacSystem},
    // A home rule holds for every home form, and Linux refuses at least what macOS refuses.
    RuleCase{kLinux, "RootsLibraryKeychains", "/root/Library/Keychains", "In the app",
             kLinuxInTheApp},
    RuleCase{kLinux, "RootsLibraryMail", "/root/Library/Mail/V10", "In the app", kLinuxInTheApp},
    RuleCase{kLinux, "HomeLibraryKeychains", "/home/alice/Library/Keychains", "In the app",
             kLinuxInTheApp},
    RuleCase{kLinux, "MacHome", "/Users/bob", "Too broad", kWholeHome},
    RuleCase{kLinux, "MacHomeMail", "/Users/alice/Library/Mail", "In the app", kLinuxInTheApp},
    RuleCase{kLinux, "MacHomeSsh", "/Users/alice/.ssh", "In the app", kLinuxInTheApp},
    RuleCase{kLinux, "MacHomeMainFolder", "/Users/alice/Downloads", "Too broad", kMainOfHome},
    RuleCase{kLinux, "MacHomeLocalShare", "/Users/alice/.local/share", "Too broad", kMainOfHome},
    RuleCase{kLinux, "MacSharedHome", "/Users/Shared", "Too broad", kLinuxShared},
    RuleCase{kLinux, "MacPhotos", "/home/a/Pictures/P.photoslibrary", "In Photos", kPhotos},
    RuleCase{kLinux, "DockerImage", "/home/a/Docker.raw", "Use Docker", kDocker},
    // Personal stores: the store, what lies in it and what holds it, named
    // after the app; the caches beside them stay allowed.
    RuleCase{kLinux, "SignalStore", "/home/a/.config/Signal", "In the app", kSignal},
    RuleCase{kLinux, "InsideSignal", "/root/.config/Signal/sql/db.sqlite", "In the app", kSignal},
    RuleCase{kLinux, "ChromeProfile", "/home/a/.config/google-chrome/Default/Login Data",
             "In the app", kChrome},
    RuleCase{kLinux, "ChromeCache", "/home/a/.cache/google-chrome", nullptr, nullptr},
    RuleCase{kLinux, "LikeChromeButNot", "/home/a/.config/google-chromes", nullptr, nullptr},
    RuleCase{kLinux, "FlatpakStore", "/home/a/.var/app/org.signal.Signal/config", "In the app",
             kSignal},
    RuleCase{kLinux, "FlatpakApp", "/home/a/.var/app/org.signal.Signal", "In the app",
             kHoldsSignal},
    RuleCase{kLinux, "FlatpakCache", "/home/a/.var/app/org.signal.Signal/cache", nullptr, nullptr},
    RuleCase{kLinux, "FlatpakApps", "/home/a/.var/app", "In the app", kLinuxInTheApp},
    RuleCase{kLinux, "SnapRevision", "/home/a/snap/signal-desktop/current", "In the app",
             kHoldsSignal},
    RuleCase{kLinux, "SnapStore", "/home/a/snap/signal-desktop/812/.config/Signal", "In the app",
             kSignal},
    RuleCase{kLinux, "SnapCache", "/home/a/snap/signal-desktop/812/.cache/x", nullptr, nullptr},
    RuleCase{kLinux, "GameSaves", "/home/a/.local/share/Steam/userdata/1", "In the app", nullptr},
    RuleCase{kLinux, "HoldsGameSaves", "/home/a/.local/share/Steam", "In the app", kHoldsSteam},
    RuleCase{kLinux, "InstalledGame", "/home/a/.local/share/Steam/steamapps/common/G", nullptr,
             nullptr},
    RuleCase{kLinux, "LoginInACache", "/home/a/.cache/huggingface/token", "In the app",
             kHuggingFace},
    RuleCase{kLinux, "CacheHoldingALogin", "/home/a/.cache/huggingface", "In the app",
             kHoldsHuggingFace},
    RuleCase{kLinux, "ModelsBesideALogin", "/home/a/.cache/huggingface/hub", nullptr, nullptr},
    RuleCase{kLinux, "PasswordDatabase", "/home/a/Dropbox/keys/vault.kdbx", "In the app", kKeePass},
    RuleCase{kLinux, "PasswordDatabaseOnADisk", "/mnt/usb/old.kdbx", "In the app", kKeePass},
    RuleCase{kLinux, "CredentialsFile", "/home/a/.netrc", "In the app", nullptr},
    RuleCase{kLinux, "ToolCacheBesideCredentials", "/home/a/.cargo/registry", nullptr, nullptr},
    RuleCase{kLinux, "VirtualMachines", "/home/a/.local/share/libvirt/images/w.qcow2", "In the app",
             nullptr},
    // A store's other places: the same rest in any Flatpak's config, data or
    // cache folder, a home's top-level store in ~/.config and ~/.local/share
    // in any letter case, any version of a versioned name. The Flatpak's
    // folders themselves, the bare stem and look-alikes stay allowed.
    RuleCase{kLinux, "FlatpakConfigForm", "/home/a/.var/app/md.obsidian.Obsidian/config/obsidian/x",
             "In the app", kObsidian},
    RuleCase{kLinux, "OtherFlatpakConfigForm", "/home/a/.var/app/org.example.Notes/config/obsidian",
             "In the app", kObsidian},
    RuleCase{kLinux, "FlatpakDataForm", "/home/a/.var/app/org.example.App/data/Anki2/User 1",
             "In the app", kAnki},
    RuleCase{kLinux, "FlatpakCacheForm", "/home/a/.var/app/org.example.App/cache/huggingface/token",
             "In the app", kHuggingFace},
    RuleCase{kLinux, "FlatpakCacheHoldingALogin",
             "/home/a/.var/app/org.example.App/cache/huggingface", "In the app", kHoldsHuggingFace},
    RuleCase{kLinux, "FlatpakCacheFolder", "/home/a/.var/app/org.example.App/cache", nullptr,
             nullptr},
    RuleCase{kLinux, "FlatpakConfigFolder", "/home/a/.var/app/org.example.App/config", nullptr,
             nullptr},
    RuleCase{kLinux, "FlatpakFolder", "/home/a/.var/app/org.example.App", nullptr, nullptr},
    RuleCase{kLinux, "ConfigRowNotInFlatpakCache",
             "/home/a/.var/app/org.example.App/cache/obsidian", nullptr, nullptr},
    RuleCase{kLinux, "TopRowInConfig", "/home/a/.config/Zotero/zotero.sqlite", "In the app",
             kZotero},
    RuleCase{kLinux, "TopRowInDataOtherCase", "/home/a/.local/share/THUNDERBIRD", "In the app",
             kThunderbird},
    RuleCase{kLinux, "DotTopRowInConfig", "/home/a/.config/purple/accounts.xml", "In the app",
             kPidgin},
    RuleCase{kLinux, "TopRowLookAlike", "/home/a/.config/purpleX", nullptr, nullptr},
    RuleCase{kLinux, "TopRowInCache", "/home/a/.cache/zotero", nullptr, nullptr},
    RuleCase{kLinux, "NextVersion", "/home/a/.config/ardour9/sessions", "In the app", kArdour},
    RuleCase{kLinux, "NextVersionWithDots", "/home/a/.gimp-2.10", "In the app", kGimp},
    RuleCase{kLinux, "NextVersionAtTopInConfig", "/home/a/.config/GIMP-3.0", "In the app", kGimp},
    RuleCase{kLinux, "VersionAfterAHyphen", "/home/a/.config/sublime-text-4", "In the app",
             kSublime},
    RuleCase{kLinux, "BareStem", "/home/a/.config/ardour", nullptr, nullptr},
    RuleCase{kLinux, "StemWithMore", "/home/a/.config/ardourX8", nullptr, nullptr},
    RuleCase{kMac, "NoTableForMacOS", "/Users/a/.config/Signal", nullptr, nullptr},
    // The desktop's own folders, shared by every app, directly in the four
    // places, in any letter case; what lies in them is judged on its own.
    RuleCase{kLinux, "UsersFlatpaks", "/home/a/.local/share/flatpak", "System", kLinuxSystem},
    RuleCase{kLinux, "MenuEntries", "/home/a/.local/share/applications", "System", kLinuxSystem},
    RuleCase{kLinux, "OneMenuEntry", "/home/a/.local/share/applications/paint.desktop", nullptr,
             nullptr},
    RuleCase{kLinux, "DesktopSettings", "/home/a/.config/dconf", "System", kLinuxSystem},
    RuleCase{kLinux, "Autostart", "/home/a/.config/autostart", "System", kLinuxSystem},
    RuleCase{kLinux, "AutostartOtherCase", "/home/a/.config/AutoStart", "System", kLinuxSystem},
    RuleCase{kLinux, "Systemd", "/home/a/.config/systemd", "System", kLinuxSystem},
    RuleCase{kLinux, "GnomeShell", "/home/a/.local/share/gnome-shell", "System", kLinuxSystem},
    RuleCase{kLinux, "SoundState", "/home/a/.local/state/wireplumber", "System", kLinuxSystem},
    RuleCase{kLinux, "FontCache", "/root/.cache/fontconfig", "System", kLinuxSystem},
    RuleCase{kLinux, "TheTrash", "/home/a/.local/share/Trash", "System", kLinuxSystem},
    RuleCase{kLinux, "RecentFiles", "/home/a/.local/share/recently-used.xbel", "System",
             kLinuxSystem},
    RuleCase{kLinux, "AnAppsConfig", "/home/a/.config/paint", nullptr, nullptr},
    RuleCase{kLinux, "DesktopNameInAnApp", "/home/a/.config/paint/flatpak", nullptr, nullptr},
    RuleCase{kLinux, "DesktopNameElsewhere", "/home/a/Documents/dconf", nullptr, nullptr},
    // The program's own folders and everything in them.
    RuleCase{kLinux, "ProgramsData", "/home/a/.local/share/Quillmoor", "In the app", kProgramsOwn},
    RuleCase{kLinux, "ProgramsHistory", "/home/a/.local/share/Quillmoor/history.json", "In the app",
             kProgramsOwn},
    RuleCase{kLinux, "ProgramsShare", "/home/a/.local/share/quillmoor/scan.sh", "In the app",
             kProgramsOwn},
    RuleCase{kLinux, "ProgramsConfig", "/var/home/a/.config/QUILLMOOR", "In the app", kProgramsOwn},
};

// Adds nothing to TestWithParam; it only lets TEST_P draw RuleCase rows.
class PathRule : public testing::TestWithParam<RuleCase> {};

TEST_P(PathRule, JudgesThePath) {
    const RuleCase& rule = GetParam();
    // The row's platform is dereferenced, so every row must name a profile.
    std::optional<Refusal> refusal = refusalReason(QString::fromUtf8(rule.path), *rule.platform);
    // Clearing the message of a real refusal when the row gives none makes the comparison
    // title-only, matching describe(RuleCase).
    if (refusal && !rule.message)
        refusal->message.clear();
    // The path is streamed so the failing row shows beside the two descriptions.
    EXPECT_EQ(describe(refusal), describe(rule)) << rule.path;
}

// Names join the profile prefix and the row name; a row name such as AHome or Root may repeat
// across profiles, but must be unique within one because gtest rejects duplicate parameter names.
INSTANTIATE_TEST_SUITE_P(Cases, PathRule, testing::ValuesIn(kRules), [](const auto& info) {
    return std::string(info.param.platform == kMac ? "MacOS_" : "Linux_") + info.param.name;
});

// The Linux profile only adds to what is refused: every path the macOS
// profile refuses is refused under Linux with the same title.
TEST(PathRuleProfiles, LinuxRefusesEverythingMacOSRefuses) {
    // Walks the same table instead of a separate list, so each refused macOS row also becomes a
    // check on the Linux profile.
    for (const RuleCase& rule : kRules) {
        // Allowed macOS rows say nothing about Linux and are skipped.
        if (rule.platform != kMac || !rule.title)
            continue;
        // The one exception: Linux homes under /var are homes, not the system.
        if (std::string_view(rule.path).starts_with("/var/home/"))
            continue;
        const std::optional<Refusal> refusal = refusalReason(QString::fromUtf8(rule.path), *kLinux);
        // Only the title must agree; the messages may differ, as the two system messages do.
        EXPECT_TRUE(refusal && refusal->title == QString::fromUtf8(rule.title)) << rule.path;
    }
}

// The program's data folder is its own wherever $XDG_DATA_HOME puts it.
TEST(PathRuleProfiles, TheDataFolderIsTheProgramsWhereverItLies) {
    // Each row sets XDG data home on a Linux profile and asks whether a path is refused as the
    // program's own. Final slashes on the setting are ignored, and a path outside the set folder
    // is allowed. A relative setting such as "data" is not used, and an empty one leaves
    // ~/.local/share refused.
    const struct {
        const char* xdgDataHome;
        const char* path;
        bool refused;
    } rows[] = {
        {"/home/a/data", "/home/a/data/Quillmoor", true},
        {"/home/a/data", "/home/a/data/Quillmoor/ignored.json", true},
        {"/home/a/data//", "/home/a/data/Quillmoor", true},
        {"/home/a/data", "/home/a/data/Paint", false},
        {"/srv/shared/a", "/srv/shared/a/Quillmoor/history.json", true},
        {"/srv/shared/a", "/srv/shared/b/Quillmoor", false},
        {"data", "/home/a/data/Quillmoor", false},
        {"", "/home/a/.local/share/Quillmoor", true},
    };
    for (const auto& row : rows) {
        const Platform platform = Platform::forLinux().withXdgDataHome(row.xdgDataHome);
        const std::optional<Refusal> refusal = refusalReason(QString::fromUtf8(row.path), platform);
        EXPECT_EQ(refusal.has_value(), row.refused) << row.xdgDataHome << " " << row.path;
        // The message is checked only when a refusal was both expected and returned; a missing one
        // has already failed above.
        if (row.refused && refusal) {
            EXPECT_EQ(refusal->message, kProgramsOwn) << row.path;
        }
    }
}

} // namespace

// Both profiles must refuse these paths as "Not here", ahead of the home and main-folder rules
// they would otherwise meet.
TEST(PathRuleInput, NulAndReplacementCharactersAreNotExact) {
    struct Row {
        const char* name;
        QString path;
    };
    // Built as QString with explicit QChar values, since a NUL cannot sit inside a C string
    // literal and the replacement character must be in the text itself.
    const std::vector<Row> rows = {
        // Cut at the NUL, this deep path would name a main folder of the home.
        {"NUL", QStringLiteral("/home/a/Documents") + QChar(u'\0') + QStringLiteral("/x")},
        // Written back, the replacement character is other bytes: another home.
        {"U+FFFD in the home",
         QStringLiteral("/home/caf") + QChar::ReplacementCharacter + QStringLiteral("/.cache/app")},
        {"U+FFFD in a name",
         QStringLiteral("/home/a/.cache/") + QChar::ReplacementCharacter + QStringLiteral("x")},
    };
    for (const Row& row : rows) {
        // ASSERT stops at the first row and profile with no refusal, because the refusal is
        // dereferenced on the next line.
        for (const Platform* platform : {&Platform::forLinux(), &Platform::forMacOS()}) {
            const auto refusal = refusalReason(row.path, *platform);
            ASSERT_TRUE(refusal.has_value()) << row.name;
            EXPECT_EQ(refusal->title, QStringLiteral("Not here")) << row.name;
        }
    }
}
