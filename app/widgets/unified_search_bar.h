#pragma once

#include <QAbstractButton>
#include <QLineEdit>
#include <QMargins>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class CachedLayer;
class QPainter;
class QVariantAnimation;

/// Rewrites an edit before it reaches the field: receives the text before and after the edit.
using SearchInputFormatter = std::function<QString(const QString &oldText, const QString &newText)>;

/// What a caller hands the search bar.
struct UnifiedSearchBarOptions {
    QString hintText;
    std::function<void(const QString &)> onChanged; ///< every edit, before every submit, "" after a clear
    std::function<void()> onSubmitted;
    std::function<void()> onClear;
    std::function<void()> onRefresh;
    bool showSearchButton = false;
    bool showRefreshButton = false;
    QMargins margin{20, 12, 20, 12};
    int height = 56;
    QList<SearchInputFormatter> inputFormatters;
};

/// The one search field of the application. It owns the text editing and its focus animation
/// and reports through the handlers; it keeps no query of its own. Edits made while an input
/// method is composing are not reported; the edit that ends the composition is.
class UnifiedSearchBar : public QWidget {
    Q_OBJECT
public:
    UnifiedSearchBar(const QString &initialValue, UnifiedSearchBarOptions options, QWidget *parent = nullptr);

    /// The caller's value on a rebuild: a value equal to the previous one changes nothing; a new
    /// value different from the field's text replaces it without reporting (cursor at the end
    /// without focus; the selection kept, clamped, with focus).
    void setInitialValue(const QString &value);

    QString text() const;
    QLineEdit *field() const { return m_field; }
    /// Whether the field is in an input-method composition.
    bool isComposing() const;
    /// The focus animation's value, 0 unfocused to 1 focused.
    qreal focusValue() const { return m_focus; }
    QAbstractButton *clearButton() const { return m_clear; }
    QAbstractButton *searchButton() const { return m_search; }
    QAbstractButton *refreshButton() const { return m_refresh; }
    /// The rounded box inside the margin.
    QRect boxRect() const;

    /// Submits as the keyboard's search action and the search button do.
    void submit();
    /// Clears as the clear button does.
    void clearText();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void onEdited(const QString &text);
    void onFocusChanged(bool focused);
    void restyle();
    /// The box behind the field and the buttons: shadow, fill, border and the search icon.
    void paintBox(QPainter &p) const;
    void syncButtons();
    void report(const QString &text);
    static void guarded(const std::function<void()> &fn, const char *what);

    UnifiedSearchBarOptions m_options;
    QString m_initial;
    QString m_lastText;
    QPointer<QLineEdit> m_field;
    QPointer<QAbstractButton> m_clear;
    QPointer<QAbstractButton> m_search;
    QPointer<QAbstractButton> m_refresh;
    QPointer<QVariantAnimation> m_animation;
    CachedLayer *m_restingBox = nullptr;
    qreal m_focus = 0;
};
