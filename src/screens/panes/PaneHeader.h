#pragma once

#include "cleanup/RiskGroup.h"

#include <QPointer>
#include <QWidget>
#include <optional>

class QHBoxLayout;

namespace qm {

class ElidedLabel;
class RiskGlyph;

// The top of a detail pane: the group's badge when there is a group, the
// title on one line, the subtitle wrapped (on at most four lines), and the host's own widget
// at the trailing end.
class PaneHeader : public QWidget {
    Q_OBJECT

public:
    PaneHeader(std::optional<RiskGroup> group, const QString& title, const QString& subtitle,
               QWidget* parent = nullptr);

    void setGroup(std::optional<RiskGroup> group);
    void setTitle(const QString& title);
    void setSubtitle(const QString& subtitle);
    // Puts `trailing` at the end (the header owns it); null removes it.
    void setTrailing(QWidget* trailing);

    RiskGlyph* glyph() const { return glyph_; }
    ElidedLabel* titleLabel() const { return title_; }
    ElidedLabel* subtitleLabel() const { return subtitle_; }
    QWidget* trailing() const { return trailing_; }

private:
    QHBoxLayout* row_;
    RiskGlyph* glyph_ = nullptr;
    ElidedLabel* title_;
    ElidedLabel* subtitle_;
    QPointer<QWidget> trailing_;
};

} // namespace qm
