#pragma once

#include <QPointer>
#include <QWidget>

namespace fw {
struct RouteContext;
}
class AgreementRow;
class GradientActionButton;
class QAbstractButton;
class QVBoxLayout;
class TermsAgreementController;

/// The first-run agreement page on the page background, without an app bar: logo, welcome title,
/// three notice cards and, fixed at the bottom, the agreement row, the agree button (with the
/// countdown) and the browse-mode link. Below 800 wide it is one scrolling column; from 800 on,
/// the logo and title stand in a 400-wide column on the left.
class TermsAgreementPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int wideMinWidth = 800;
    static constexpr int wideColumnWidth = 400;
    static constexpr int agreeButtonHeight = 56;
    static constexpr int wideAgreeButtonWidth = 400;
    static inline const QString title = QStringLiteral("欢迎使用Zorvik");
    static inline const QString subtitle = QStringLiteral("请阅读并同意以下协议后继续使用");
    static inline const QString browseText = QStringLiteral("暂不同意，仅浏览");

    /// Looks up (and so creates) the agreement controller and builds the page on it.
    static QWidget *build(const fw::RouteContext &context);

    explicit TermsAgreementPage(TermsAgreementController *controller, QWidget *parent = nullptr);

    /// "同意并使用", with "(<n>s)" while the countdown runs.
    static QString agreeLabel(bool canAgree, int countdown);

    bool isWide() const { return m_wide; }
    GradientActionButton *agreeButton() const { return m_agreeButton; }
    AgreementRow *agreementRow() const { return m_agreementRow; }
    QAbstractButton *browseButton() const { return m_browseButton; }
    /// The width of the agree button in the current layout (0 means the full width).
    int agreeButtonFixedWidth() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();
    QWidget *buildHeader(bool wide);
    QWidget *buildCards();
    QWidget *buildBottomPanel(bool wide);
    QWidget *scrolling(QWidget *inner);
    void refresh(bool animate);

    QPointer<TermsAgreementController> m_controller;
    QVBoxLayout *m_hostLayout = nullptr;
    QPointer<QWidget> m_content;
    // Children of the current content; replaced with it.
    GradientActionButton *m_agreeButton = nullptr;
    AgreementRow *m_agreementRow = nullptr;
    QAbstractButton *m_browseButton = nullptr;
    bool m_wide = false;
};
