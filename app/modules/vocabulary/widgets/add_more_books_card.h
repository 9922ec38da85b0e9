#pragma once

#include "widgets/learning/vocabulary_widget_kit.h"

#include <functional>

/// The card under the plan books: to the wordbook store, or to the user's own wordbooks.
class AddMoreBooksCard : public VocabularyPanel {
    Q_OBJECT
public:
    AddMoreBooksCard(
        std::function<void()> onBrowseStore, std::function<void()> onCreateCustom, QWidget *parent = nullptr);
};

/// The header of the my-wordbooks page with its add button.
class VocabularyHeaderCard : public VocabularyPanel {
    Q_OBJECT
public:
    explicit VocabularyHeaderCard(std::function<void()> onAdd, QWidget *parent = nullptr);
};

/// A filled (primary) or outlined button of the wordbooks screens: icon and label.
VocabularyPanel *vocabularyButton(
    IconName icon, const QString &label, bool filled, std::function<void()> onTap, const QColor &accent = {});
