#pragma once

#include "modules/custom_wordbook/custom_wordbook.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

class VocabularyPanel;

/// One of the user's custom wordbooks on the my-wordbooks page: cover, title, category,
/// description, four chips, a strip that opens the word search, and a menu whose sheet offers
/// "edit", "add_words", "manage", "add_to_learn" and "share". Choosing an entry closes the sheet
/// first, then hands the key and the book to `onAction`.
class CustomWordbookCard : public QWidget {
    Q_OBJECT
public:
    using Action = std::function<void(const QString &action, const CustomWordbook &wordbook)>;

    /// One entry of the action sheet.
    struct SheetEntry {
        QString title;
        QString subtitle;
        QString key;
    };

    CustomWordbookCard(CustomWordbook wordbook, bool isTablet, Action onAction, QWidget *parent = nullptr);

    const CustomWordbook &wordbook() const { return m_wordbook; }
    /// The five entries for `book`, in the sheet's order.
    static QList<SheetEntry> sheetEntries(const CustomWordbook &book);
    /// Opens the action sheet on the current window; returns the sheet.
    QWidget *openActions();
    void act(const QString &action);
    /// The word search page for the card's book (the search strip).
    void openWordSearch();

private:
    QWidget *_buildSheet();

    CustomWordbook m_wordbook;
    bool m_isTablet;
    Action m_onAction;
};
