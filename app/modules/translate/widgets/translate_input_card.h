#pragma once

#include <QAbstractButton>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

#include "widgets/glyph_button.h"
class ProgressSpinner;
class QGraphicsOpacityEffect;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class TranslateController;

/// The languages (source, swap, target), the source field with its floating copy and clear
/// buttons, and the word counter. Reads the controller when built and on each change.
class TranslateInputCard : public QWidget {
    Q_OBJECT
public:
    explicit TranslateInputCard(TranslateController &controller, QWidget *parent = nullptr);

    QPushButton *sourceSelector() const { return m_source; }
    QPushButton *targetSelector() const { return m_target; }
    GlyphButton *swapButton() const { return m_swap; }
    QPlainTextEdit *field() const { return m_field; }
    QWidget *copyButton() const { return m_copy; }
    QWidget *clearButton() const { return m_clear; }
    QLabel *wordChip() const { return m_chip; }

    /// Opens the language picker for one side.
    static void _showLanguageSelector(TranslateController &controller, bool isSource);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void _syncLanguages();
    void _syncText();
    void _fitField();
    void _placeFloatingButtons();

    QPointer<TranslateController> m_controller;
    QPushButton *m_source = nullptr;
    QPushButton *m_target = nullptr;
    GlyphButton *m_swap = nullptr;
    QWidget *m_fieldBox = nullptr;
    QPlainTextEdit *m_field = nullptr;
    QWidget *m_floating = nullptr;
    GlyphButton *m_copy = nullptr;
    GlyphButton *m_clear = nullptr;
    QLabel *m_chip = nullptr;
};

/// The translate button, 58 high: "立即翻译" on the primary gradient; dimmed grey without text;
/// a spinner and "正在智能翻译..." while translating.
class TranslateActionButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int buttonHeight = 58;
    static constexpr int contentMs = 250;
    static constexpr int decorationMs = 300;

    explicit TranslateActionButton(TranslateController &controller, QWidget *parent = nullptr);
    bool isTranslating() const;
    /// How far the look is from grey (0) to the live gradient with its shadow (1).
    qreal liveness() const { return m_live; }
    /// How far new content has faded and grown in (1 when settled).
    qreal contentProgress() const { return m_content; }
    QVariantAnimation *decorationAnimation() const { return m_decorAnimation; }
    QVariantAnimation *contentAnimation() const { return m_contentAnimation; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void _sync();
    void _animate(QPointer<QVariantAnimation> &slot, qreal from, qreal to, int ms, qreal *value);

    QPointer<TranslateController> m_controller;
    ProgressSpinner *m_spinner = nullptr;
    QGraphicsOpacityEffect *m_spinnerFade = nullptr;
    QPointer<QVariantAnimation> m_decorAnimation;
    QPointer<QVariantAnimation> m_contentAnimation;
    qreal m_live = 0;
    qreal m_content = 1;
    bool m_shownTranslating = false;
    bool m_synced = false;
};

/// The stand-in for a result: a sparkle, "输入文本，开始智能翻译" and the service line.
class TranslateEmptyState : public QWidget {
    Q_OBJECT
public:
    explicit TranslateEmptyState(int panelHeight, QWidget *parent = nullptr);
};
