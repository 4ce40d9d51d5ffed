#pragma once

#include <QMessageBox>

namespace qm {

// "About Quillmoor": the version, the licence and where the program keeps
// its data. Plain text throughout: the folder's name comes from the system.
class AboutBox : public QMessageBox {
    Q_OBJECT

public:
    // `dataFolder` as the user should read it (such as "~/.local/share/Quillmoor").
    explicit AboutBox(const QString& dataFolder, QWidget* parent = nullptr);

    // The version and the licence, build settings.
    static QString version();
    static QString licence();
};

} // namespace qm
