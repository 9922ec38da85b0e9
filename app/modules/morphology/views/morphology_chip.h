#pragma once

#include <QLabel>

#include <functional>

/// A rounded word chip of the morphology views. A tappable chip underlines its word in the
/// primary colour and hands it to `onTap`; a selectable chip lets its text be selected too (a
/// release that ends a selection is no tap).
class MorphologyChip : public QLabel {
    Q_OBJECT
public:
    enum class Look { word, tag, small };

    MorphologyChip(const QString &text, Look look, std::function<void()> onTap = {}, bool selectable = false,
        QWidget *parent = nullptr);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void _restyle();

    Look m_look;
    std::function<void()> m_onTap;
};
