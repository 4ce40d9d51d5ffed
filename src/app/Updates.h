#pragma once

#include "platform/UpdaterBackend.h"

#include <QObject>
#include <memory>

namespace qm {

// The program's view of the software-update framework: whether updates are
// offered at all, whether a check can run now, and the automatic-check
// choice, which belongs to the framework and is only mirrored here.
class Updates : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool canCheck READ canCheck NOTIFY canCheckChanged)
    Q_PROPERTY(bool checksAutomatically READ checksAutomatically WRITE applyChecksAutomatically
                   NOTIFY checksAutomaticallyChanged)

public:
    // Without a backend (Linux) nothing is offered: isAvailable is false.
    explicit Updates(std::unique_ptr<UpdaterBackend> backend = nullptr, QObject* parent = nullptr);
    ~Updates() override;

    bool isAvailable() const { return backend_ != nullptr; }
    bool canCheck() const { return canCheck_; }
    bool checksAutomatically() const { return checksAutomatically_; }

    // Stores the choice and writes it to the updater only when the updater's
    // own setting differs.
    void applyChecksAutomatically(bool on);
    // The check-for-updates command; does nothing without a backend.
    void checkForUpdates();

signals:
    void canCheckChanged();
    void checksAutomaticallyChanged();

private:
    void setCanCheck(bool value);
    bool hasUpdater() const { return backend_ && backend_->hasUpdater(); }

    std::unique_ptr<UpdaterBackend> backend_;
    bool canCheck_ = false;
    bool checksAutomatically_ = false;
};

} // namespace qm
