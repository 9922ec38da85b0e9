#pragma once

#include "modules/epub_reader/widgets/epub_sheet_frame.h"
#include "modules/text_check/text_check_controller.h"
#include "modules/translate/translate_controller.h"

#include <QPointer>

#include <optional>
#include <utility>

class ProgressSpinner;
class QLabel;
class QPushButton;
class QVBoxLayout;
class TextCheckResultCards;
class LoadingAnimation;
class GlyphIcon;
class EpubReaderViewController;

/// The frame of the three tool sheets: an icon, an 18-point title and a close button.
class EpubToolSheet : public EpubSheetFrame {
    Q_OBJECT
public:
    /// `heightRatio` 0: as high as its content, at most `maxHeightRatio` of the window.
    EpubToolSheet(double heightRatio, double maxHeightRatio, const QString &title, QWidget *parent = nullptr);
    QPushButton *closeButton() const { return m_close; }
    GlyphIcon *titleIcon() const { return m_icon; }
    /// A box with `text` as the translate panel shows its source.
    QWidget *sourceBox(const QString &text);

protected:
    QPushButton *m_close = nullptr;
    GlyphIcon *m_icon = nullptr;
};

/// "翻译": the passage translated at once (zh → ru, else ru → zh) by a `TranslateController`
/// registered under "epub_reader" for the sheet's life.
class EpubReaderTranslateBottomSheet : public EpubToolSheet {
    Q_OBJECT
public:
    static inline const QString controllerTag = QStringLiteral("epub_reader");
    explicit EpubReaderTranslateBottomSheet(QString text, QWidget *parent = nullptr);
    ~EpubReaderTranslateBottomSheet() override;

    static void show(const QString &text);
    /// "ru" with any Cyrillic letter, else "zh" with any CJK ideograph, else "ru".
    static QString _detectLanguageCode(const QString &text);
    /// The first Reroror word of a translation to look up (empty when none).
    static QString _quickQueryWord(const QString &translation);

    TranslateController *controller() const { return m_controller; }
    QString sourceText() const { return m_text; }
    /// The result's text and its action buttons on show ("查词", "播放发音", "复制结果").
    QString resultText() const;
    QStringList resultActions() const;
    bool pressResultAction(const QString &label);
    /// How long the "copied" snackbar stays.
    static constexpr int copiedSnackbarMs = 1000;
    QPushButton *translateButton() const { return m_translate; }
    /// The ring the translate button shows while translating.
    ProgressSpinner *translateRing() const { return m_translateRing; }
    QPushButton *sourceLanguageButton() const { return m_source; }
    QPushButton *targetLanguageButton() const { return m_target; }
    QPushButton *swapButton() const { return m_swap; }
    /// The names on the two language buttons.
    QString sourceLanguageName() const;
    QString targetLanguageName() const;

private:
    void _firstTranslation();
    void _sync();
    void _openQuickQuery(const QString &translation);
    void _showLanguageSelector(bool source);

    QString m_text;
    QPointer<TranslateController> m_controller;
    bool m_firstScheduled = false;
    QPushButton *m_source = nullptr;
    QPushButton *m_target = nullptr;
    QPushButton *m_swap = nullptr;
    QLabel *m_sourceName = nullptr;
    QLabel *m_targetName = nullptr;
    QPushButton *m_translate = nullptr;
    ProgressSpinner *m_translateRing = nullptr;
    QWidget *m_result = nullptr;
    QLabel *m_resultText = nullptr;
    QLabel *m_cacheBadge = nullptr;
    QList<QPushButton *> m_actions;
};

/// "语法分析": the passage checked once per opening by a `TextCheckController` registered under
/// "epub_reader" for the sheet's life; the toolbox's result cards read that controller.
class EpubReaderTextCheckBottomSheet : public EpubToolSheet {
    Q_OBJECT
public:
    static inline const QString controllerTag = QStringLiteral("epub_reader");
    explicit EpubReaderTextCheckBottomSheet(QString text, QWidget *parent = nullptr);
    ~EpubReaderTextCheckBottomSheet() override;

    static void show(const QString &text);
    TextCheckController *controller() const { return m_controller; }
    TextCheckResultCards *cards() const { return m_cards; }
    bool loadingShown() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void _sync();

    QString m_text;
    QPointer<TextCheckController> m_controller;
    bool m_checked = false;
    QWidget *m_resultBox = nullptr;
    TextCheckResultCards *m_cards = nullptr;
    LoadingAnimation *m_loading = nullptr;
};

/// "朗读": the passage, the range being read in the primary colour, and start/stop.
class EpubReaderTtsBottomSheet : public EpubToolSheet {
    Q_OBJECT
public:
    explicit EpubReaderTtsBottomSheet(QString text, QWidget *parent = nullptr);
    ~EpubReaderTtsBottomSheet() override;

    static void show(const QString &text);
    QPushButton *actionButton() const { return m_action; }
    QLabel *textLabel() const { return m_label; }
    /// The range drawn highlighted (offsets in the text), or none.
    std::optional<std::pair<int, int>> highlightedRange() const;

protected:
    /// The passage's markup is written in the mode's text colour: written again.
    void followTheme() override;

private:
    void _sync();

    QString m_text;
    QPointer<EpubReaderViewController> m_reader;
    QLabel *m_label = nullptr;
    QPushButton *m_action = nullptr;
};
