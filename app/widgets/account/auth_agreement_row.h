#pragma once

#include <QVariantAnimation>
#include <QWidget>

#include <functional>

/// A small tick box and "我已阅读并同意 《用户协议》 和 《隐私政策》". The box toggles; the two titles
/// are links; the rest of the sentence does nothing.
class AuthAgreementRow : public QWidget {
    Q_OBJECT
public:
    static constexpr int boxSide = 18;
    static constexpr int toggleMs = 200;

    struct Actions {
        std::function<void()> toggle;
        std::function<void()> openUserAgreement;
        std::function<void()> openPrivacyPolicy;
    };

    explicit AuthAgreementRow(Actions actions, QWidget *parent = nullptr);

    void setChecked(bool checked, bool animate = true);
    bool isChecked() const { return m_checked; }
    QRectF boxRect() const;
    QRectF userAgreementRect() const;
    QRectF privacyPolicyRect() const;
    /// A point on the sentence that is no link.
    QPointF plainTextPoint() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QFont textFont(bool bold = false) const;
    /// The line's width with its text at `pixelSize`.
    qreal naturalWidth(int pixelSize) const;
    QList<QRectF> spanRects() const;

    Actions m_actions;
    bool m_checked = false;
    QVariantAnimation m_fill;
};
