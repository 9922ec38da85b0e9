#pragma once

#include "framework/observable.h"
#include "modules/dictionary/controllers/dictionary_controller.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <QCoroTask>

class QVBoxLayout;

/// The word lookup sheet: a bottom sheet over any screen that looks its word up through the shared
/// `DictionaryController` and shows the lookup's state, the entry and the web dictionaries.
class WordQueryBottomSheet : public QWidget {
    Q_OBJECT
public:
    static inline const QString logTag = QStringLiteral("WordQueryBottomSheet");
    static constexpr qint64 autoQueryDelayMs = 100;
    static constexpr qreal heightRatio = 0.75;

    /// What the content shows, first match wins (see `chooseView`).
    enum class View { initializing, searchResults, tabs, loading, result, initial, querying, noResult };
    /// What tab 0's content or a web tab shows inside the tab view.
    enum class TabContent { web, loading, noResult, result };

    struct State {
        bool initialized = false;
        bool showingSearchResults = false;
        bool webTabs = false;
        bool hasData = false;
        bool isSearching = false;
        bool wordEmpty = true;
        bool queryEmpty = true;
        /// The sheet's own lookup has ended (with or without an entry).
        bool lookupEnded = false;
    };
    static View chooseView(const State &state);
    static TabContent chooseTabContent(int selectedTab, bool isSearching, bool hasData);

    explicit WordQueryBottomSheet(QString word, QWidget *parent = nullptr);
    ~WordQueryBottomSheet() override;

    QString word() const { return m_word; }
    View view() const { return m_view; }
    bool isInitialized() const { return _isInitialized; }
    int selectedTabIndex() const { return _selectedTabIndex; }
    /// Tab labels on show, in order (empty without a tab bar).
    QStringList tabLabels() const;
    void selectTab(int index);
    DictionaryController *controller() const { return _dictionaryController; }

    /// Looks `word` up in this sheet (a tap on a word inside the entry).
    void _onWordTap(const QString &word);
    QCoro::Task<> _queryWord(QString word);

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void _initializeController();
    void _debugControllerState();
    void _refresh();
    QWidget *_buildSheetContent(View view);
    QWidget *_buildInitialView();
    QWidget *_buildQueryingView();
    QWidget *_buildNoResultView();
    QWidget *_buildLoadingView();
    QWidget *_buildResultView();
    QWidget *_buildTabBar();
    QWidget *_buildTabButton(int index, bool dark, bool selected, const QString &label);
    QWidget *_buildTabContent();
    QCoro::Task<> _runLookup(QString word);

    QString m_word;
    QPointer<DictionaryController> _dictionaryController;
    bool _isInitialized = false;
    int _selectedTabIndex = 0;
    bool m_lookupEnded = false;
    quint64 m_lookups = 0;
    View m_view = View::initializing;
    QString m_builtKey;
    QVBoxLayout *m_content = nullptr;
    QWidget *m_body = nullptr;
    QStringList m_tabLabels;
    /// How selected each tab's box last showed (0 to 1), -1 before its first bar.
    QList<qreal> m_tabShown;
    QList<QPointer<QWidget>> m_tabButtons;
    fw::Worker m_watch;
};
