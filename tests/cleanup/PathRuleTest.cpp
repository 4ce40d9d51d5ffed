#include "cleanup/PathRule.h"

#include <gtest/gtest.h>
#include <string>

using namespace qm;

namespace {

const char* const kNotHere = "This path isn't exact, so Quillmoor won't touch it.";
const char* const kWholeDisk = "This is the whole disk.";
const char* const kMacSystem = "This is part of macOS. Quillmoor never removes system files.";
const char* const kLinuxSystem = "This is part of Linux. Quillmoor never removes system files.";
const char* const kPhotos = "Remove photos inside the Photos app, so your library stays intact.";
const char* const kInTheApp =
    "Mail, Messages, keychains and synced folders are managed by their apps. Deleting files "
    "here can lose data or delete it in the cloud.";
const char* const kDocker = "Docker's disk image must be cleaned from inside Docker.";
const char* const kMainOfDisk =
    "This is a main folder of your disk. Pick things inside it instead.";
const char* const kMainOfHome =
    "This is a main folder of your home folder. Pick things inside it instead.";
const char* const kMainOfLibrary =
    "This is a main folder of /Library. Pick things inside it instead.";
const char* const kWholeHome = "This is a whole home folder. Pick things inside it instead.";
const char* const kShared =
    "This is the folder every account on this Mac shares. Pick things inside it instead.";

// title == nullptr: the path is allowed.
struct RuleCase {
    const char* name;
    const char* path;
    const char* title;
    const char* message;
};

std::string describe(const std::optional<Refusal>& refusal) {
    if (!refusal)
        return "allowed";
    return refusal->title.toStdString() + " / " + refusal->message.toStdString();
}

std::string describe(const RuleCase& rule) {
    if (!rule.title)
        return "allowed";
    return std::string(rule.title) + " / " + rule.message;
}

auto caseName = [](const auto& info) { return std::string(info.param.name); };

class MacPathRule : public testing::TestWithParam<RuleCase> {};

TEST_P(MacPathRule, JudgesThePath) {
    const RuleCase& rule = GetParam();
    EXPECT_EQ(describe(refusalReason(QString::fromUtf8(rule.path), Platform::forMacOS())),
              describe(rule))
        << rule.path;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MacPathRule,
    testing::Values(
        RuleCase{"Relative", "Users/a/x", "Not here", kNotHere},
        RuleCase{"Empty", "", "Not here", kNotHere},
        RuleCase{"Tilde", "/Users/a/~tmp", "Not here", kNotHere},
        RuleCase{"Asterisk", "/Users/a/Downloads/*.zip", "Not here", kNotHere},
        RuleCase{"QuestionMark", "/Users/a/Downloads/a?", "Not here", kNotHere},
        RuleCase{"Bracket", "/Users/a/Downloads/[1]", "Not here", kNotHere},
        RuleCase{"TildeBeatsSystem", "/usr/~x", "Not here", kNotHere},
        RuleCase{"DotDot", "/Users/a/../b", "Not here", kNotHere},
        RuleCase{"Dot", "/Users/a/./b", "Not here", kNotHere},
        RuleCase{"DotDotInsideName", "/Users/a/Downloads/..b", nullptr, nullptr},
        RuleCase{"DotDotPrefixAtHomeLevel", "/Users/a/..b", "Too broad", kMainOfHome},
        RuleCase{"Root", "/", "Too broad", kWholeDisk},
        RuleCase{"OnlySlashes", "//", "Too broad", kWholeDisk},
        RuleCase{"SystemTop", "/usr/local/bin/x", "System", kMacSystem},
        RuleCase{"SystemTopAlone", "/etc", "System", kMacSystem},
        RuleCase{"PrivateVar", "/private/var/folders/x", "System", kMacSystem},
        RuleCase{"PrivateEtc", "/private/etc", "System", kMacSystem},
        RuleCase{"PrivateTmp", "/private/tmp/x", nullptr, nullptr},
        RuleCase{"PrivateAlone", "/private", "Too broad", kMainOfDisk},
        RuleCase{"Homebrew", "/opt/homebrew/x", nullptr, nullptr},
        RuleCase{"SystemBeatsPhotos", "/var/a.photoslibrary", "System", kMacSystem},
        RuleCase{"PhotosLibraryInside", "/Users/a/Pictures/Photos Library.photoslibrary/masters",
                 "In Photos", kPhotos},
        RuleCase{"PhotosLibraryItself", "/Users/a/Pictures/Photos Library.photoslibrary",
                 "In Photos", kPhotos},
        RuleCase{"PhotosLibraryInMiddleOfName", "/Users/a/Pictures/x.photoslibrary.bak", nullptr,
                 nullptr},
        RuleCase{"MailInside", "/Users/a/Library/Mail/V10", "In the app", kInTheApp},
        RuleCase{"MailItself", "/Users/a/Library/Mail", "In the app", kInTheApp},
        RuleCase{"MobileDocuments", "/Users/a/Library/Mobile Documents/x", "In the app", kInTheApp},
        RuleCase{"KeychainsOfSystemLibrary", "/Library/Keychains/x", nullptr, nullptr},
        RuleCase{"UserLibrary", "/Users/a/Library", "Too broad", kMainOfHome},
        RuleCase{"DockerImage",
                 "/Users/a/Library/Containers/com.docker.docker/Data/vms/0/data/Docker.raw",
                 "Use Docker", kDocker},
        RuleCase{"DockerVmsFolder", "/Users/a/Library/Containers/com.docker.docker/Data/vms",
                 "Use Docker", kDocker},
        RuleCase{"DockerRawElsewhere", "/Users/a/backup/Docker.raw", "Use Docker", kDocker},
        RuleCase{"DockerRawInName", "/Users/a/backup/Docker.raw.old", nullptr, nullptr},
        RuleCase{"Applications", "/Applications", "Too broad", kMainOfDisk},
        RuleCase{"Volumes", "/Volumes", "Too broad", kMainOfDisk},
        RuleCase{"UnknownTop", "/Data", nullptr, nullptr},
        RuleCase{"AnApp", "/Applications/Foo.app", nullptr, nullptr},
        RuleCase{"OnAVolume", "/Volumes/Disk/x", nullptr, nullptr},
        RuleCase{"LibraryCaches", "/Library/Caches", "Too broad", kMainOfLibrary},
        RuleCase{"InsideLibraryCaches", "/Library/Caches/x", nullptr, nullptr},
        RuleCase{"SharedHome", "/Users/Shared", "Too broad", kShared},
        RuleCase{"AHome", "/Users/bob", "Too broad", kWholeHome},
        RuleCase{"MainFolderOfHome", "/Users/bob/Downloads", "Too broad", kMainOfHome},
        RuleCase{"InsideHome", "/Users/bob/Downloads/x.zip", nullptr, nullptr},
        RuleCase{"RepeatedSlashes", "/Users//bob///Downloads/", "Too broad", kMainOfHome},
        RuleCase{"LinuxHomeIsNoHomeHere", "/home/alice", nullptr, nullptr},
        RuleCase{"CaseMatters", "/users/bob", nullptr, nullptr}),
    caseName);

class LinuxPathRule : public testing::TestWithParam<RuleCase> {};

TEST_P(LinuxPathRule, JudgesThePath) {
    const RuleCase& rule = GetParam();
    EXPECT_EQ(describe(refusalReason(QString::fromUtf8(rule.path), Platform::forLinux())),
              describe(rule))
        << rule.path;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LinuxPathRule,
    testing::Values(RuleCase{"AHome", "/home/alice", "Too broad", kWholeHome},
                    RuleCase{"RootsHome", "/root", "Too broad", kWholeHome},
                    RuleCase{"HomesTop", "/home", "Too broad", kMainOfDisk},
                    RuleCase{"MainFolderOfHome", "/home/alice/Documents", "Too broad", kMainOfHome},
                    RuleCase{"MainFolderOfRootsHome", "/root/Documents", "Too broad", kMainOfHome},
                    RuleCase{"InsideHome", "/home/alice/Documents/x.zip", nullptr, nullptr},
                    RuleCase{"InsideRootsHome", "/root/Documents/x.zip", nullptr, nullptr},
                    RuleCase{"Proc", "/proc/1", "System", kLinuxSystem},
                    RuleCase{"Boot", "/boot/vmlinuz", "System", kLinuxSystem},
                    RuleCase{"Tmp", "/tmp/x", "System", kLinuxSystem},
                    RuleCase{"Run", "/run/user/1000", "System", kLinuxSystem},
                    RuleCase{"LostAndFound", "/lost+found", "System", kLinuxSystem},
                    RuleCase{"Ssh", "/home/alice/.ssh", "In the app", kInTheApp},
                    RuleCase{"SshKey", "/home/alice/.ssh/id_ed25519", "In the app", kInTheApp},
                    RuleCase{"RootsGnupg", "/root/.gnupg", "In the app", kInTheApp},
                    RuleCase{"Keyrings", "/home/alice/.local/share/keyrings/login.keyring",
                             "In the app", kInTheApp},
                    RuleCase{"BrowserProfiles", "/home/alice/.mozilla/firefox", "In the app",
                             kInTheApp},
                    RuleCase{"LikeSshButNot", "/home/alice/.sshx/y", nullptr, nullptr},
                    RuleCase{"SshDeeperDown", "/home/alice/backup/.ssh/x", nullptr, nullptr},
                    RuleCase{"LocalShare", "/home/alice/.local/share", "Too broad", kMainOfHome},
                    RuleCase{"RootsLocalShare", "/root/.local/share/", "Too broad", kMainOfHome},
                    RuleCase{"InsideLocalShare", "/home/alice/.local/share/app", nullptr, nullptr},
                    RuleCase{"LocalState", "/home/alice/.local/state", nullptr, nullptr},
                    RuleCase{"Mnt", "/mnt", "Too broad", kMainOfDisk},
                    RuleCase{"OnAMount", "/mnt/disk/x", nullptr, nullptr},
                    RuleCase{"DotDot", "/home/alice/../bob", "Not here", kNotHere},
                    RuleCase{"Root", "/", "Too broad", kWholeDisk}),
    caseName);

} // namespace

TEST(PathRuleInput, NulCharacterIsNotExact) {
    // Cut at the NUL, this deep path would name a main folder of the home.
    const QString path = QStringLiteral("/home/a/Documents") + QChar(u'\0') + QStringLiteral("/x");
    for (const Platform* platform : {&Platform::forLinux(), &Platform::forMacOS()}) {
        const auto refusal = refusalReason(path, *platform);
        ASSERT_TRUE(refusal.has_value());
        EXPECT_EQ(refusal->title, QStringLiteral("Not here"));
    }
}
