#pragma once

#include "modules/custom_wordbook/custom_wordbook.h"

#include <QWidget>

#include <functional>
#include <optional>

/// The card of one custom wordbook: cover, title, word count and visibility, and an action
/// sheet ("edit", "add_words", "manage", "add_to_learn", "share") that closes before it reports.
class CustomWordbookCard : public QWidget {
    Q_OBJECT
public:
    using Action = std::function<void(const QString &action, const CustomWordbook &wordbook)>;
    CustomWordbookCard(CustomWordbook wordbook, bool isTablet, Action onAction, QWidget *parent = nullptr);

    const CustomWordbook &wordbook() const { return m_wordbook; }
    void openActions();
    void act(const QString &action);

private:
    CustomWordbook m_wordbook;
    Action m_onAction;
};

/// Creates a custom wordbook, or edits `book`.
class CustomWordbookCreatePage : public QWidget {
    Q_OBJECT
public:
    explicit CustomWordbookCreatePage(std::optional<CustomWordbook> book = std::nullopt, QWidget *parent = nullptr);
    std::optional<CustomWordbook> book;
};

/// Searches words and adds them to `book`.
class WordSearchPage : public QWidget {
    Q_OBJECT
public:
    explicit WordSearchPage(CustomWordbook book, QWidget *parent = nullptr);
    CustomWordbook book;
};
