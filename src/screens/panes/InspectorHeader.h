#pragma once

#include <QWidget>

class QHBoxLayout;
class QLabel;

namespace qm {

// The top of an inspector: a glyph or icon (or none) beside the title and a
// caption line under it, then the size in large figures, with room for a
// widget beside the size. The owner fills the texts.
class InspectorHeader : public QWidget {
    Q_OBJECT

public:
    // How the leading glyph sits by the titles; the inspectors differ here.
    struct Look {
        int leadingGap = 10;
        Qt::Alignment leadingAlignment = Qt::AlignTop;
        int lineSpacing = 3;
        // A path or detail can be selected and copied; a version line not.
        bool selectableCaption = true;
    };

    // Takes `leading` (may be null) into the header.
    InspectorHeader(QWidget* leading, const Look& look, QWidget* parent = nullptr);

    // Puts `widget` after the size, on its line.
    void addBesideSize(QWidget* widget);

    QLabel* titleLabel() const { return title_; }
    QLabel* captionLabel() const { return caption_; }
    QLabel* sizeLabel() const { return size_; }

private:
    QLabel* title_;
    QLabel* caption_;
    QLabel* size_;
    QHBoxLayout* sizeRow_;
};

} // namespace qm
