#pragma once

#include <QHash>
#include <QString>
#include <QStringView>
#include <optional>

namespace qm {

// The programs installed on the system and in the home, by every name they
// answer to, read where the scanner reads the system's apps: desktop entries
// (the system's, /usr/local's, the user's, Flatpak's and Snap's exports) by
// file id, the last part of a reverse-domain id, Exec='s program and Name=;
// programs in the system's program folders, Flatpak's and Snap's exported
// programs, ~/.local/bin and ~/bin; installed Flatpaks by their id and its
// last part; snaps; and the packages the package database lists as
// installed. A folder named after one of them is no single app's own.
// Everything is read once, when made; the questions read nothing.
class InstalledPrograms {
public:
    // `systemRoot` is put before every system path ("" for the machine's
    // own; a test's fake root stands for the system). `home` is the user's
    // home. `except` is the program the question is about (an AppImage's
    // path): a desktop entry that starts it, and a program in the home that
    // is it or a link to it, are not another program; nor is the entry of
    // the user's menu whose id is `exceptId` (the entry the app was named by).
    InstalledPrograms(const QString& systemRoot, const QString& home, const QString& except = {},
                      const QString& exceptId = {});

    // The name (as the program gives it) of an installed program that
    // answers to `name` in any letter case; nothing when none does.
    std::optional<QString> answering(QStringView name) const;

private:
    void add(const QString& key, const QString& shown);
    void readDesktopEntries(const QString& folder, const QString& except,
                            const QString& exceptId = {});
    void readPrograms(const QString& folder, const QString& except);
    void readFlatpaks(const QString& folder);
    void readSnaps(const QString& folder);
    void readPackages(const QString& statusFile);

    QHash<QString, QString> names_; // case-folded name -> the program's own name
};

} // namespace qm
