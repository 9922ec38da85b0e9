#include "modules/dictionary/widgets/dictionary_result_widget.h"

#include "design/icons.h"
#include "design/theme_watch.h"
#include "framework/container.h"
#include "modules/dictionary/controllers/dictionary_controller.h"
#include "modules/dictionary/widgets/case_relation_widget.h"
#include "widgets/transparent_scroll_area.h"

#include <QCoreApplication>
#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

QString DictionaryResultWidget::headword(const DictionaryData &entry)
{
    const QString reroror = entry.rerororWord();
    return reroror.isEmpty() ? entry.query : reroror;
}

bool DictionaryResultWidget::isRerororEntry(const DictionaryData &entry)
{
    const QString reroror = entry.rerororWord();
    return !reroror.isEmpty() && DictionaryResultWidgetUtils::_isRerororText(reroror);
}

DictionaryResultWidget::DictionaryResultWidget(DictionaryResultInputs inputs, QWidget *parent)
    : QWidget(parent), m_inputs(std::move(inputs))
{
    setObjectName(QStringLiteral("DictionaryResultWidget"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_content = new QWidget;
    m_holder = new QVBoxLayout(m_content);
    m_holder->setContentsMargins(0, 0, 0, 0);
    m_scroller = makeTransparentScrollArea(m_content);
    outer->addWidget(m_scroller);
    _build();
    fw::bindView(this, { ThemeWatch::themeNotifier() }, [this] {
        ++m_theme;
        _build();
    });
    // The normal forms and the morphology section follow the pipeline, which lands after the
    // entry is first shown.
    if (auto *controller = fw::Container::instance().tryFind<DictionaryController>()) {
        fw::bindView(this, { controller->morphologyAnalysis().notifier(), controller->rootAspectAnalysis().notifier() },
            [this, controller] {
                // Until the host gives the entry the analysis belongs to, it is not this one's.
                if (controller->dictionaryData() == m_inputs.entry)
                    _build();
            });
    }
}

void DictionaryResultWidget::setInputs(DictionaryResultInputs inputs)
{
    m_inputs = std::move(inputs);
    _build();
}

QList<QWidget *> DictionaryResultWidget::cards() const
{
    QList<QWidget *> shown;
    for (int i = 0; m_column && i < m_column->count(); ++i) {
        if (QWidget *w = m_column->itemAt(i)->widget(); w && !w->isHidden())
            shown.append(w);
    }
    return shown;
}

QStringList DictionaryResultWidget::cardNames() const
{
    QStringList names;
    for (const QWidget *w : cards())
        names.append(w->objectName());
    return names;
}

DictionaryResultWidget::ColumnKey DictionaryResultWidget::_keyNow() const
{
    ColumnKey key;
    key.entry = m_inputs.entry.get();
    key.theme = m_theme;
    if (auto *controller = fw::Container::instance().tryFind<DictionaryController>()) {
        key.morphology = controller->morphologyAnalysis()().get();
        key.rootAspect = controller->rootAspectAnalysis()().get();
    }
    return key;
}

void DictionaryResultWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_stale)
        _build();
}

void DictionaryResultWidget::_build()
{
    // A view the window does not show (a page under another, a home tab in the background)
    // builds when it is shown, not on every change.
    if (!isVisible() && window()->isVisible()) {
        m_stale = true;
        return;
    }
    m_stale = false;
    const ColumnKey key = _keyNow();
    // The page, the analysis and the theme each ask on the turn they change: once the column on
    // show is built from the same, only the favourite button can differ.
    if (!m_columns.isEmpty() && m_columns.front().key == key) {
        _updateFavoriteButton(m_columns.front());
        return;
    }
    const int scroll = m_scroller->verticalScrollBar()->value();
    const bool sameEntry = !m_columns.isEmpty() && m_columns.front().key.entry == key.entry;
    if (!m_columns.isEmpty())
        m_columns.front().scroll = scroll;
    qsizetype at = -1;
    for (qsizetype i = 0; i < m_columns.size(); ++i) {
        if (m_columns[i].key == key)
            at = i;
    }
    if (at < 0) {
        m_columns.prepend(_buildColumn(key));
    } else {
        m_columns.move(at, 0);
    }
    Column &shown = m_columns.front();
    _updateFavoriteButton(shown);
    // A rebuild of the entry on show keeps the reader's place; another entry opens where it was
    // left, a new one at its top.
    _putOnShow(shown, sameEntry ? scroll : shown.scroll);
    // A column of an old theme, or of the same entry with another analysis, is never shown again.
    for (qsizetype i = m_columns.size() - 1; i > 0; --i) {
        const ColumnKey &k = m_columns[i].key;
        if (i >= keptColumns || k.theme != key.theme || k.entry == key.entry) {
            delete m_columns[i].widget;
            m_columns.removeAt(i);
        }
    }
}

DictionaryResultWidget::Column DictionaryResultWidget::_buildColumn(const ColumnKey &key)
{
    Column column;
    column.key = key;
    column.entry = m_inputs.entry;
    column.isFavorited = m_inputs.isFavorited;
    column.isCheckingFavorite = m_inputs.isCheckingFavorite;
    column.isTogglingFavorite = m_inputs.isTogglingFavorite;
    // Filled while hidden and shown in one step: cards added to a column on show would appear a
    // turn later, after a frame that paints the column empty.
    column.widget = new QWidget(m_content);
    column.widget->hide();
    column.cards = new QVBoxLayout(column.widget);
    column.cards->setContentsMargins(16, 8, 16, 24);
    column.cards->setSpacing(16);
    _fillColumn(column.cards);
    return column;
}

void DictionaryResultWidget::_putOnShow(const Column &column, int scroll)
{
    QWidget *was = m_holder->count() > 0 ? m_holder->itemAt(0)->widget() : nullptr;
    if (was != column.widget) {
        if (was) {
            m_holder->removeWidget(was);
            was->hide();
        }
        m_holder->addWidget(column.widget);
        column.widget->show();
    }
    m_column = column.cards;
    // Laid out now, not on the next turn: the next frame paints the cards where they settle.
    m_holder->activate();
    QEvent request(QEvent::LayoutRequest);
    QCoreApplication::sendEvent(m_scroller, &request);
    m_scroller->verticalScrollBar()->setValue(scroll);
}

void DictionaryResultWidget::_updateFavoriteButton(Column &column)
{
    if (column.isFavorited == m_inputs.isFavorited && column.isCheckingFavorite == m_inputs.isCheckingFavorite
        && column.isTogglingFavorite == m_inputs.isTogglingFavorite)
        return;
    column.isFavorited = m_inputs.isFavorited;
    column.isCheckingFavorite = m_inputs.isCheckingFavorite;
    column.isTogglingFavorite = m_inputs.isTogglingFavorite;
    QWidget *old = column.widget->findChild<QWidget *>(QStringLiteral("favoriteOn"));
    if (!old)
        old = column.widget->findChild<QWidget *>(QStringLiteral("favoriteOff"));
    QWidget *holder = old ? old->parentWidget() : nullptr;
    if (!holder || !holder->layout())
        return;
    QWidget *fresh = DictionaryResultWidgetUtils::_buildFavoriteButton(m_inputs);
    if (QLayoutItem *item = holder->layout()->replaceWidget(old, fresh)) {
        delete item;
        delete old;
        fresh->show();
    } else {
        delete fresh;
    }
}

void DictionaryResultWidget::_fillColumn(QVBoxLayout *column)
{
    if (!m_inputs.entry) {
        column->addStretch(1);
        return;
    }
    const DictionaryData &entry = *m_inputs.entry;
    const bool reroror = isRerororEntry(entry);
    auto add = [column](QWidget *w) {
        if (w)
            column->addWidget(w);
    };
    add(DictionaryResultWidgetBasicCards::_buildMainDefinitionCard(m_inputs));
    add(DictionaryResultWidgetBasicCards::_buildGrammarCard(m_inputs));
    if (reroror)
        add(new CaseRelationWidget);
    if (reroror)
        add(DictionaryResultWidgetExplanationCards::_buildMorphologySection(m_inputs));
    if (entry.usage) {
        using Content = DictionaryResultWidgetContentCards;
        if (!entry.usage->examples.isEmpty())
            add(Content::_buildUsageSection(m_inputs, QStringLiteral(u"用法示例"), Icons::format_quote,
                entry.usage->examples, QStringLiteral("examplesCard")));
        if (!entry.usage->expressions.isEmpty())
            add(Content::_buildUsageSection(m_inputs, QStringLiteral(u"常用表达"), Icons::description,
                entry.usage->expressions, QStringLiteral("expressionsCard")));
        if (!entry.usage->contexts.isEmpty())
            add(Content::_buildUsageSection(m_inputs, QStringLiteral(u"使用场景"), Icons::push_pin,
                entry.usage->contexts, QStringLiteral("contextsCard")));
    }
    if (entry.type == QLatin1String("sentence") && entry.sentenceAnalysis)
        add(DictionaryResultWidgetExplanationCards::_buildSentenceAnalysisCard(m_inputs));
    if (entry.relatedWords && entry.relatedWords->hasAnyWords())
        add(DictionaryResultWidgetContentCards::_buildRelatedWordsCard(m_inputs));
    if (entry.etymology && !entry.etymology->isEmpty())
        add(DictionaryResultWidgetContentCards::_buildTextCard(
            QStringLiteral(u"词源信息"), Icons::history_edu, *entry.etymology, QStringLiteral("etymologyCard")));
    if (entry.culturalNotes && !entry.culturalNotes->isEmpty())
        add(DictionaryResultWidgetContentCards::_buildTextCard(
            QStringLiteral(u"文化背景"), Icons::language, *entry.culturalNotes, QStringLiteral("culturalCard")));
    if (entry.aiExplanation)
        add(DictionaryResultWidgetExplanationCards::_buildAIExplanationCard(m_inputs));
    column->addStretch(1);
}
