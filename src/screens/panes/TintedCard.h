#pragma once

#include <QColor>
#include <QFrame>

namespace qm {

// A rounded panel filled with one colour at a low opacity; its children sit
// inside with the card's margins.
class TintedCard : public QFrame {
    Q_OBJECT

public:
    explicit TintedCard(const QColor& colour = QColor(), qreal opacity = 0.08,
                        QWidget* parent = nullptr);

    void setTint(const QColor& colour, qreal opacity);
    QColor fill() const;
    void setRadius(qreal radius);

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void nameFill();

    QColor colour_;
    qreal opacity_;
    qreal radius_ = 10;
};

} // namespace qm
