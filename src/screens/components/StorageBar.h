#pragma once

#include "scanning/DiskSummary.h"

#include <QWidget>
#include <vector>

namespace qm {

// The disk bar: one segment per category over the disk's total, 14 high;
// the uncovered rest (the free space) shows what lies behind it.
class StorageBar : public QWidget {
    Q_OBJECT

public:
    explicit StorageBar(QWidget* parent = nullptr);

    void setContents(const std::vector<DiskSummary::Category>& categories, std::int64_t total);
    QSize sizeHint() const override { return {300, 14}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<DiskSummary::Category> categories_;
    std::int64_t total_ = 0;
};

} // namespace qm
