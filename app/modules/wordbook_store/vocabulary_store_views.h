#pragma once

#include <QColor>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "widgets/selection_blend.h"

#include <functional>
#include <optional>

class QHBoxLayout;
class QVBoxLayout;
class UnifiedSearchBar;
class VocabularyStoreController;

/// The store's search field: every edit outside an input-method composition reports the text.
class VocabularySearchBarWidget : public QWidget {
    Q_OBJECT
public:
    VocabularySearchBarWidget(const QString &searchQuery, std::function<void(const QString &)> onSearchChanged,
        std::function<void()> onRefresh, std::optional<QString> hintText = std::nullopt, QWidget *parent = nullptr);
    /// The field over `controller`'s query: edits search, the refresh reloads the store; the
    /// reload's task is logged under `taskTag`.
    static VocabularySearchBarWidget *forStore(
        VocabularyStoreController *controller, const QString &taskTag, std::optional<QString> hintText = std::nullopt);
    UnifiedSearchBar *bar() const { return m_bar; }

private:
    UnifiedSearchBar *m_bar;
};

/// A chip or sidebar row: a rounded tap target whose fill and border blend between their plain
/// and selected colours over `animationMs` when its selection changes between two builds.
class VocabularyStoreChoice : public QWidget {
    Q_OBJECT
public:
    static constexpr int animationMs = SelectionBlend::durationMs;
    struct Look {
        qreal radius = 12;
        QColor fill, border, selectedFill, selectedBorder;
    };
    /// `wasSelected`: how the previous build showed this name; the blend starts there.
    VocabularyStoreChoice(Look look, bool selected, bool wasSelected, QWidget *parent = nullptr);

    std::function<void()> onTap;
    /// 0 plain, 1 selected; between the two while the blend runs.
    qreal selection() const { return m_blend->value(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    Look m_look;
    SelectionBlend *m_blend;
};

/// The label of the current category choice: "全部", else the chosen name, else the selector's text.
QString vocabularyStoreSelectionLabel(const VocabularyStoreController &controller);
/// Runs the choice of `name` ("全部" or a server category) on the next turn, outside the tap.
void vocabularyStoreSelect(VocabularyStoreController *controller, const QString &name);

/// Phone layout: the header with the selection badge and one sideways row of category chips.
class DynamicFilterChipsWidget : public QWidget {
    Q_OBJECT
public:
    explicit DynamicFilterChipsWidget(VocabularyStoreController *controller, QWidget *parent = nullptr);
    /// Names of the chips in order, and the one shown selected (empty while the placeholder shows).
    QStringList chipNames() const { return m_names; }
    QString selectedChip() const { return m_selected; }
    QString badgeText() const;

private:
    void _rebuild();

    QPointer<VocabularyStoreController> m_controller;
    QVBoxLayout *m_body;
    class QLabel *m_badge;
    QStringList m_names;
    QString m_selected;
};

/// Tablet and desktop layout: back, title, refresh, search and the category list.
class VocabularyStoreSidebar : public QWidget {
    Q_OBJECT
public:
    static constexpr int width = 280;
    explicit VocabularyStoreSidebar(VocabularyStoreController *controller, QWidget *parent = nullptr);
    QStringList rowNames() const { return m_names; }
    QString selectedRow() const { return m_selected; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void _buildCategoryList();

    QPointer<VocabularyStoreController> m_controller;
    QVBoxLayout *m_list;
    QStringList m_names;
    QString m_selected;
};

/// Placeholder cards under a shimmer while the catalogue loads.
class VocabularyStoreSkeleton : public QWidget {
    Q_OBJECT
public:
    explicit VocabularyStoreSkeleton(bool isGrid, QWidget *parent = nullptr);
};

/// No book: "未找到相关词书" signed in, the sign-in prompt signed out.
class VocabularyStoreEmptyState : public QWidget {
    Q_OBJECT
public:
    explicit VocabularyStoreEmptyState(VocabularyStoreController *controller, QWidget *parent = nullptr);
};
