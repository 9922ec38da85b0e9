#pragma once

#include "utils/dictionary_input_formatter.h"

#include <QPointer>
#include <QWidget>

class DictionaryController;
class QVBoxLayout;
class UnifiedSearchBar;

/// The dictionary's search box and, below it, the drop-down of at most five suggestions.
class SearchBarWidget : public QWidget {
    Q_OBJECT
public:
    explicit SearchBarWidget(QWidget *parent = nullptr);

    UnifiedSearchBar *searchBar() const { return m_bar; }
    /// The drop-down's rows on show (0 while it takes no room).
    int suggestionCount() const { return m_rows; }
    QWidget *dropdown() const { return m_dropdown; }

private:
    void _buildSuggestionsDropdown();

    DictionaryController *m_controller;
    UnifiedSearchBar *m_bar;
    DictionaryInputFormatter m_formatter;
    QVBoxLayout *m_dropdownSlot;
    QPointer<QWidget> m_dropdown;
    int m_rows = 0;
};
