#pragma once

#include <QRectF>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>

/// "我已阅读并同意《用户协议》和《隐私政策》" after a tick box. The two titles are links; a tap
/// anywhere else on the row, box included, toggles the box.
class AgreementRow : public QWidget {
    Q_OBJECT
public:
    static constexpr int boxSide = 22;
    static constexpr qreal boxRadius = 5;
    static constexpr int toggleMs = 200;
    static constexpr int textSize = 14;
    static inline const QString userAgreementLink = QStringLiteral("《用户协议》");
    static inline const QString privacyPolicyLink = QStringLiteral("《隐私政策》");

    struct Actions {
        std::function<void()> toggle;
        std::function<void()> openUserAgreement;
        std::function<void()> openPrivacyPolicy;
    };

    explicit AgreementRow(Actions actions, QWidget *parent = nullptr);

    /// `animate` false: the box takes the state at once (a page being built).
    void setChecked(bool checked, bool animate = true);
    bool isChecked() const { return m_checked; }
    /// Where the parts are, in this widget's coordinates.
    QRectF boxRect() const;
    QRectF userAgreementRect() const;
    QRectF privacyPolicyRect() const;
    QString text() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    struct Span {
        QString text;
        bool link;
    };
    QFont textFont() const;
    QList<QPair<Span, QRectF>> layoutSpans() const;
    qreal contentWidth() const;
    void run(const std::function<void()> &fn);

    Actions m_actions;
    bool m_checked = false;
    bool m_pressed = false;
    QVariantAnimation m_fill;
};
