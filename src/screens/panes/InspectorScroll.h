#pragma once

#include <QScrollArea>

class QVBoxLayout;

namespace qm {

// The scrolling column of an inspector: its bar always shown, never
// scrolling sideways, and one column of blocks with 18 points of margin and
// 14 between them. Its controls take the focus (and scroll themselves into
// view), never the area.
class InspectorScroll : public QScrollArea {
    Q_OBJECT

public:
    explicit InspectorScroll(QWidget* parent = nullptr);

    // Where the owner adds its blocks; their parent is widget().
    QVBoxLayout* column() const { return column_; }

private:
    QVBoxLayout* column_;
};

} // namespace qm
