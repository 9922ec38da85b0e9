#pragma once

#include "modules/switch_language/language_type.h"

#include <QPointer>
#include <QWidget>

class LanguageController;
class LanguageOptionRow;
class UnifiedAppBar;
class QVBoxLayout;

/// The page of "/switchLanguage": the two interface languages as radio rows on white plates.
class LanguagePage : public QWidget {
    Q_OBJECT
public:
    explicit LanguagePage(QWidget *parent = nullptr);

    /// "switchLanguage" translated, first character upper-cased and the rest lower-cased.
    static QString title();

    UnifiedAppBar *appBar() const { return m_appBar; }
    LanguageOptionRow *row(LanguageType type) const;

private:
    void rebuildAppBar();
    void syncRows();
    void restyle();

    QPointer<LanguageController> m_controller;
    QVBoxLayout *m_layout = nullptr;
    UnifiedAppBar *m_appBar = nullptr;
    LanguageOptionRow *m_english = nullptr;
    LanguageOptionRow *m_chinese = nullptr;
};
