#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>
#include <vector>

class QDialog;
class QWidget;

namespace qm {

// Shows one window-modal sheet at a time on a host's window, each bound to a
// flag of the model: a raised flag opens its sheet, a user close lowers the
// flag, and the model lowering a flag closes its sheet. A flag raised while
// another sheet shows waits, in the order raised, until that sheet closes;
// inside replacing() the shown sheet gives way at once instead.
//
// Sheets open only while the host is visible; a flag raised before waits for
// the host's show. A shown sheet stays centred on the host's window. The
// presenter owns the sheets it opens and closes the one shown, without
// touching its flag, when it goes itself.
class SheetPresenter : public QObject {
    Q_OBJECT

public:
    // Makes a slot's sheet with the host's window as its parent.
    using Make = std::function<QDialog*(QWidget* parent)>;

    struct Sheet {
        std::function<bool()> raised;
        // Sets the flag false.
        std::function<void()> lower;
        Make make;
    };

    explicit SheetPresenter(QWidget* host);
    ~SheetPresenter() override;

    // Adds a slot and gives its number (slots count from 0 in the order
    // added). The caller calls sync() whenever the flag changes.
    int add(Sheet sheet);
    // Adds a slot for the flag `read`/`write` of `flags` and follows its
    // change signal `changed`.
    template <typename Flags, typename Changed>
    int add(Flags* flags, bool (Flags::*read)() const, void (Flags::*write)(bool), Changed changed,
            Make make) {
        const int slot = add(Sheet{[flags, read] { return (flags->*read)(); },
                                   [flags, write] { (flags->*write)(false); }, std::move(make)});
        connect(flags, changed, this, &SheetPresenter::sync);
        return slot;
    }

    // Brings the sheets in line with the flags: closes the shown sheet whose
    // flag went down, queues newly raised flags and opens the first waiting
    // one when no sheet shows.
    void sync();
    // Runs `raise`; a flag it raises while a sheet shows takes that sheet's
    // place at once: the shown sheet closes as a user close would (its flag
    // goes down) and the new one opens.
    void replacing(const std::function<void()>& raise);

    QDialog* shownSheet() const { return shown_; }
    std::optional<int> shownSlot() const { return shownSlot_; }
    // Raised slots waiting for the shown sheet to close, first first.
    QList<int> waiting() const { return waiting_; }

signals:
    // A slot's sheet came on screen.
    void opened(int slot, QDialog* sheet);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void syncOnce();
    void open(int slot);
    // Takes the shown sheet off screen; with `asUser`, lowers its flag too.
    void closeShown(bool asUser);
    void userClosed(int slot, QDialog* sheet);
    // Puts the shown sheet in the middle of its window.
    void centre();

    QWidget* host_;
    std::vector<Sheet> sheets_;
    QPointer<QDialog> shown_;
    std::optional<int> shownSlot_;
    QList<int> waiting_;
    bool replace_ = false;
    bool syncing_ = false;
    bool again_ = false;
};

} // namespace qm
