#include "screens/window/SheetPresenter.h"

#include <QDialog>
#include <QEvent>
#include <QWidget>

namespace qm {

SheetPresenter::SheetPresenter(QWidget* host) : QObject(host), host_(host) {
    host_->installEventFilter(this);
}

SheetPresenter::~SheetPresenter() {
    // The flags stay as they are: a new host shows their sheets again.
    if (shown_) {
        shown_->disconnect(this);
        shown_->hide();
        shown_->deleteLater();
    }
}

int SheetPresenter::add(Sheet sheet) {
    sheets_.push_back(std::move(sheet));
    return static_cast<int>(sheets_.size()) - 1;
}

bool SheetPresenter::eventFilter(QObject* watched, QEvent* event) {
    if (watched == host_ && event->type() == QEvent::Show)
        sync();
    // A sheet stays centred on its window: the window manager may place the
    // window only after a sheet opened with it, and sheets change height.
    const bool window = shown_ && watched == shown_->parentWidget();
    const bool sheet = shown_ && watched == shown_;
    if ((window && (event->type() == QEvent::Move || event->type() == QEvent::Resize)) ||
        (sheet && (event->type() == QEvent::Show || event->type() == QEvent::Resize)))
        centre();
    return QObject::eventFilter(watched, event);
}

void SheetPresenter::centre() {
    QWidget* window = shown_->parentWidget();
    const QRect over = window->frameGeometry();
    const QRect frame = shown_->frameGeometry();
    const QPoint topLeft = over.topLeft() + QPoint((over.width() - frame.width()) / 2,
                                                   (over.height() - frame.height()) / 2);
    if (frame.topLeft() != topLeft)
        shown_->move(topLeft);
}

void SheetPresenter::sync() {
    // Closing a sheet lowers flags, which calls back in here: finish this
    // pass first, then go round again.
    if (syncing_) {
        again_ = true;
        return;
    }
    syncing_ = true;
    do {
        again_ = false;
        syncOnce();
    } while (again_);
    syncing_ = false;
}

void SheetPresenter::replacing(const std::function<void()>& raise) {
    const bool outer = replace_;
    replace_ = true;
    raise();
    sync();
    replace_ = outer;
}

void SheetPresenter::syncOnce() {
    if (shownSlot_ && !sheets_[*shownSlot_].raised())
        closeShown(false);
    waiting_.removeIf([this](int slot) { return !sheets_[slot].raised(); });
    QList<int> raisedNow;
    for (int slot = 0; slot < static_cast<int>(sheets_.size()); ++slot) {
        if (slot != shownSlot_ && !waiting_.contains(slot) && sheets_[slot].raised())
            raisedNow.append(slot);
    }
    if (replace_ && shownSlot_ && !raisedNow.isEmpty()) {
        waiting_ = raisedNow + waiting_;
        closeShown(true);
    } else {
        waiting_ += raisedNow;
    }
    if (!shownSlot_ && !waiting_.isEmpty() && host_->isVisible())
        open(waiting_.takeFirst());
}

void SheetPresenter::open(int slot) {
    QDialog* sheet = sheets_[slot].make(host_->window());
    sheet->setWindowModality(Qt::WindowModal);
    shown_ = sheet;
    shownSlot_ = slot;
    sheet->installEventFilter(this);
    host_->window()->installEventFilter(this);
    connect(sheet, &QDialog::finished, this, [this, slot, sheet] { userClosed(slot, sheet); });
    sheet->open();
    emit opened(slot, sheet);
}

void SheetPresenter::closeShown(bool asUser) {
    const QPointer<QDialog> sheet = shown_;
    const int slot = *shownSlot_;
    // Cleared first, so the sheet's own finished() reads as no user close.
    shown_ = nullptr;
    shownSlot_.reset();
    if (sheet) {
        sheet->reject();
        sheet->deleteLater();
    }
    if (asUser)
        sheets_[slot].lower();
}

void SheetPresenter::userClosed(int slot, QDialog* sheet) {
    if (sheet != shown_)
        return;
    shown_ = nullptr;
    shownSlot_.reset();
    sheet->deleteLater();
    sheets_[slot].lower();
    sync();
}

} // namespace qm
