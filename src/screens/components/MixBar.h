#pragma once

#include "screens/components/ComponentGeometry.h"

#include <QWidget>

namespace qm {

// One bar split by risk group, as wide as its host makes it; the host sets
// its height. Read out as one element ("2.1 GB usually safe, …").
class MixBar : public QWidget {
    Q_OBJECT

public:
    explicit MixBar(QWidget* parent = nullptr);

    void setParts(const QList<MixPart>& parts);
    const QList<MixPart>& parts() const { return parts_; }
    QSize sizeHint() const override { return {200, 8}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<MixPart> parts_;
};

} // namespace qm
