/*
 * Mirrors an update backend as Qt properties. The constructor first copies the backend's
 * automatic-check setting. It then subscribes to the backend's reports through wrappers that queue
 * each value onto this object's thread and drop it once the object is gone.
 * applyChecksAutomatically updates the mirror and writes back only a value that differs from the
 * backend's own.
 */
#include "app/Updates.h"

#include <QMetaObject>
#include <QPointer>

namespace qm {

Updates::Updates(std::unique_ptr<UpdaterBackend> backend, QObject* parent)
    : QObject(parent), backend_(std::move(backend)) {
    // Without a working updater no report is subscribed to, so canCheck stays false.
    if (!hasUpdater())
        return;
    applyChecksAutomatically(backend_->checksAutomatically());
    // The framework reports on its own threads: every report is carried to
    // the main thread before a property changes, and dropped once this object
    // is gone.
    QPointer<Updates> self(this);
    const auto onMainThread = [self](void (Updates::*apply)(bool)) {
        return [self, apply](bool value) {
            if (Updates* target = self.data())
                QMetaObject::invokeMethod(
                    target,
                    [self, apply, value] {
                        // This is checked again when the queued call runs, because the object may
                        // be destroyed between posting and running.
                        if (self)
                            (self.data()->*apply)(value);
                    },
                    Qt::QueuedConnection);
        };
    };
    backend_->observe(onMainThread(&Updates::setCanCheck),
                      onMainThread(&Updates::applyChecksAutomatically));
}

Updates::~Updates() = default;

void Updates::applyChecksAutomatically(bool on) {
    if (checksAutomatically_ != on) {
        checksAutomatically_ = on;
        emit checksAutomaticallyChanged();
    }
    // A value the backend reported already equals its own setting, so only a change made here is
    // written back.
    if (hasUpdater() && backend_->checksAutomatically() != checksAutomatically_)
        backend_->setChecksAutomatically(checksAutomatically_);
}

void Updates::checkForUpdates() {
    if (backend_)
        backend_->checkForUpdates();
}

void Updates::setCanCheck(bool value) {
    if (canCheck_ == value)
        return;
    canCheck_ = value;
    emit canCheckChanged();
}

} // namespace qm
