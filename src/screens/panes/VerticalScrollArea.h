#pragma once

#include <QScrollArea>

namespace qm {

// The scroll area of a pane that scrolls down only. It never scrolls
// sideways: it asks for the width its content needs, so the window stops
// narrowing before the content would be cut. Its controls take the focus
// (and scroll themselves into view), never the area.
class VerticalScrollArea : public QScrollArea {
    Q_OBJECT

public:
    explicit VerticalScrollArea(QWidget* parent = nullptr);

    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace qm
