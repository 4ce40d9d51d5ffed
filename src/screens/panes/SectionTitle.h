#pragma once

#include <QLabel>

namespace qm {

// The title over a block of a home screen: caption size, semibold, upper
// case, secondary colour.
class SectionTitle : public QLabel {
    Q_OBJECT

public:
    explicit SectionTitle(const QString& title, QWidget* parent = nullptr);
    void setTitle(const QString& title);
};

} // namespace qm
