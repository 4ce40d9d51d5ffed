#pragma once

#include <QString>
#include <QWidget>

namespace qm {

// Plain text over at most `maxLines` lines (0: as many as it needs), cut with
// an ellipsis at the end of the last line or in its middle. The text is never
// read as rich text. Its height follows its width.
class ElidedLabel : public QWidget {
    Q_OBJECT

public:
    enum class Mode { End, Middle };

    explicit ElidedLabel(QWidget* parent = nullptr);
    explicit ElidedLabel(const QString& text, QWidget* parent = nullptr);

    QString text() const { return text_; }
    void setText(const QString& text);
    void setMaxLines(int lines);
    int maxLines() const { return maxLines_; }
    void setElideMode(Mode mode);
    void setTextColour(const QColor& colour);
    void setAlignment(Qt::Alignment alignment);

    // The lines as shown at `width`, the last one cut when the text does not fit.
    QStringList shownLines(int width) const;
    // The same for any text and font: for painters that draw without a label.
    static QStringList linesFor(const QString& text, const QFont& font, int width, int maxLines,
                                Mode mode = Mode::End);
    // Whether the text is cut at the current width.
    bool isElided() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QString text_;
    int maxLines_ = 1;
    Mode mode_ = Mode::End;
    QColor colour_;
    Qt::Alignment alignment_ = Qt::AlignLeft;
};

} // namespace qm
