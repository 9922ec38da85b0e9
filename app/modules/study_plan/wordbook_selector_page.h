#pragma once

#include "design/icon_name.h"
#include "modules/study_plan/sheet_panel.h"
#include "modules/study_plan/wordbook_selector_controller.h"
#include "widgets/selection_blend.h"

#include <QAbstractButton>
#include <QList>
#include <QPointer>

#include <QCoroTask>

#include <optional>

class QVBoxLayout;

/// A choice button of the selector: filled with the primary-to-secondary gradient and bold white
/// text while selected, plain with a thin border otherwise, blending between the two when the
/// selection changes; with an icon it shows it above the label.
class SelectorOption : public QAbstractButton {
    Q_OBJECT
public:
    SelectorOption(const QString &label, std::optional<IconName> icon, bool dark, QWidget *parent = nullptr);

    void setSelected(bool selected, bool animated = true);
    bool isSelected() const { return m_blend->isSelected(); }
    /// 0 plain, 1 selected; between the two while the look changes.
    qreal selection() const { return m_blend->value(); }
    std::optional<IconName> icon() const { return m_icon; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::optional<IconName> m_icon;
    bool m_dark;
    SelectionBlend *m_blend;
};

/// The wordbook selector sheet: a learning mode, a word source and one of the user's wordbooks.
/// Tapping a book card answers the selection; any other way out answers nothing.
class WordbookSelectorPage : public SheetPanel {
    Q_OBJECT
public:
    explicit WordbookSelectorPage(WordbookSelectorController &controller, bool dark, QWidget *parent = nullptr);

    QList<SelectorOption *> modeOptions() const { return m_modeOptions; }
    QList<SelectorOption *> sourceOptions() const { return m_sourceOptions; }
    /// The book cards in list order.
    QList<QWidget *> bookCards() const;

    /// Applies the binding, shows the sheet over the current window (75 % of its height, black
    /// barrier at 60 %), removes the sheet's controller when it closes and answers the map
    /// {"bookId", "bookName", "learningMode", "dataSource"}, or nothing when it was dismissed.
    static QCoro::Task<std::optional<QVariantMap>> show();

    static inline const QString signInText = QStringLiteral("登录后才能使用词书，请连接网络后登录");
    static inline const QString signInButtonText = QStringLiteral("去登录");
    static inline const QString retryText = QStringLiteral("重试");

Q_SIGNALS:
    void chosen(const QVariantMap &result);
    /// The guest asked to sign in: the sheet closes without an answer and the sign-in opens.
    void signInRequested();

private:
    void _refreshSelections();
    void _rebuildContent();
    QWidget *_buildCard(const WordbookBrief &book);

    QPointer<WordbookSelectorController> m_controller;
    bool m_dark;
    QList<SelectorOption *> m_modeOptions;
    QList<SelectorOption *> m_sourceOptions;
    QVBoxLayout *m_content = nullptr;
    QWidget *m_body = nullptr;
    bool m_selectionsShown = false;
};
