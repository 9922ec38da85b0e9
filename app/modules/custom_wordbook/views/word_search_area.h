#pragma once

#include <QPointer>
#include <QWidget>

#include <memory>

class CustomWordbookController;
class QLabel;
class UnifiedSearchBar;
class VocabularyPanel;
class WordbookInputFormatter;

/// The head of the word search: title, the "单个查询" / "批量导入" switch and, in single mode,
/// the search field (Chinese, Cyrillic and Latin letters only) with its hint.
class WordSearchArea : public QWidget {
    Q_OBJECT
public:
    WordSearchArea(CustomWordbookController *controller, bool isTablet, QWidget *parent = nullptr);
    ~WordSearchArea() override;

    UnifiedSearchBar *searchBar() const { return m_bar; }
    QLabel *hint() const { return m_hint; }
    /// The hint for `keyword`: its text and whether it is the amber warning; empty for none.
    static QPair<QString, bool> hintFor(const QString &keyword);

private:
    void _paintMode();
    void _paintHint();

    QPointer<CustomWordbookController> m_controller;
    std::unique_ptr<WordbookInputFormatter> m_formatter;
    UnifiedSearchBar *m_bar = nullptr;
    QWidget *m_single = nullptr;
    QLabel *m_hint = nullptr;
    QWidget *m_hintBox = nullptr;
    VocabularyPanel *m_singleTab = nullptr;
    VocabularyPanel *m_batchTab = nullptr;
};
