#pragma once

#include <QVariantMap>
#include <QWidget>

#include <QCoroTask>

#include <optional>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class EpubQuoteBox;
class ElidedText;
class GlyphIcon;

/// "添加笔记": the selected passage as a quote, nine highlight colours and the note field. Gives
/// {"content": trimmed text, "colorValue": ARGB} on "保存" with a text, nothing otherwise.
class EpubReaderNoteEditorDialog : public QWidget {
    Q_OBJECT
public:
    static constexpr int maxWidth = 400;

    explicit EpubReaderNoteEditorDialog(QString selectedText, QWidget *parent = nullptr);

    /// Shows the editor in the main window (a tap outside cancels); completes when it closes.
    static QCoro::Task<std::optional<QVariantMap>> show(QString selectedText);

    qint64 selectedColorValue() const { return _selectedColorValue; }
    void selectColor(qint64 argb);
    QPlainTextEdit *noteField() const { return m_field; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *cancelButton() const { return m_cancel; }
    void _handleSave();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void finish(std::optional<QVariantMap> result);

    QString m_text;
    qint64 _selectedColorValue;
    bool m_dark;
    QPlainTextEdit *m_field = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_cancel = nullptr;
    EpubQuoteBox *m_quote = nullptr;
    QList<QWidget *> m_circles;
    bool m_focused = false;
};

/// A passage quoted with a bar and a quote icon in an accent colour, "原文" and at most four
/// italic serif lines.
class EpubQuoteBox : public QWidget {
    Q_OBJECT
public:
    EpubQuoteBox(const QString &text, QColor accent, bool dark, QWidget *parent = nullptr);
    void setAccent(QColor accent);
    QColor accent() const { return m_accent; }
    QString quotedText() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_accent;
    bool m_dark;
    GlyphIcon *m_icon = nullptr;
    ElidedText *m_quote = nullptr;
};
