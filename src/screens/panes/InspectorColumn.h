#pragma once

#include <QWidget>

namespace qm {

// Holds an inspector beside a pane. It asks the layout for the ideal width,
// so the pane takes the rest, instead of letting the inspector's own content
// stretch it to its maximum.
class InspectorColumn : public QWidget {
    Q_OBJECT

public:
    InspectorColumn(QWidget* inspector, int minimum, int ideal, int maximum,
                    QWidget* parent = nullptr);

    QWidget* inspector() const { return inspector_; }
    QSize sizeHint() const override;

private:
    QWidget* inspector_;
    int ideal_;
};

} // namespace qm
