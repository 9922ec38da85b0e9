#pragma once

#include "framework/observable.h"

#include <QFont>
#include <QMargins>
#include <QPointer>
#include <QStringList>
#include <QWidget>

class QFrame;
class QLineEdit;
class QListWidget;
class TextInputController;

/// An e-mail input that offers complete addresses built from what is typed and a list of mail
/// domains, in a floating list just below it while it has the focus; choosing one (a click, or
/// the arrows and Enter) fills the input. The list goes at once when the focus leaves, on Esc and
/// when the text is already a complete address, so it never lies over the next field while the
/// user clicks or types there. It validates nothing.
class EmailAutocompleteField : public QWidget {
    Q_OBJECT
public:
    static constexpr int shownLimit = 8;
    static constexpr int overlayGap = 4;
    static constexpr int overlayMaxHeight = 240;
    static constexpr qint64 focusLossDelayMs = 200;

    struct Style {
        QFont textFont;
        QColor textColor;
        QColor hintColor;
        QMargins contentPadding{0, 0, 0, 0};
    };

    /// `controller` is the caller's and outlives nothing here; `domains` stay as given.
    EmailAutocompleteField(TextInputController *controller, const QString &hintText, Style style, QStringList domains,
                           QWidget *parent = nullptr);
    ~EmailAutocompleteField() override;

    /// The addresses offered for `text` (already trimmed, not empty), in domain order.
    static QStringList suggestionsFor(const QString &text, const QStringList &domains);
    /// Whether `text` (trimmed) already is a whole address: one "@", and a domain that is one of
    /// `domains` or ends in a dotted part no domain of the list continues.
    static bool isCompleteAddress(const QString &text, const QStringList &domains);

    QLineEdit *input() const { return m_input; }
    const QStringList &suggestions() const { return _suggestions.value(); }
    /// The floating list, null while none is shown.
    QFrame *overlay() const { return _overlayEntry; }
    /// The addresses the floating list shows (at most eight).
    QStringList shownSuggestions() const;
    /// Chooses the shown suggestion at `row`, as a tap on it does.
    void chooseSuggestion(int row);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void _onTextChanged();
    void _onFocusChanged(bool hasFocus);
    bool _handleKey(int key);
    void _maybeShowOverlay();
    QFrame *_createOverlayEntry();
    void _rebuildOverlay();
    void _placeOverlay();
    void _removeOverlay();
    void _watchAncestors();

    QPointer<TextInputController> m_controller;
    QStringList m_domains;
    QLineEdit *m_input = nullptr;
    fw::ObservableList<QString> _suggestions;
    QPointer<QFrame> _overlayEntry;
    QListWidget *m_list = nullptr;
    int m_overlayWidth = 0;
    quint64 m_focusGeneration = 0;
};
