#include "modules/dictionary/widgets/dictionary_result_widget.h"

#include "design/icons.h"
#include "design/theme_watch.h"
#include "framework/container.h"
#include "modules/dictionary/controllers/dictionary_controller.h"
#include "modules/dictionary/widgets/case_relation_widget.h"
#include "modules/morphology/views/morphology_card_parts.h"
#include "widgets/transparent_scroll_area.h"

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
    m_column = new QVBoxLayout(m_content);
    m_column->setContentsMargins(16, 8, 16, 24);
    m_column->setSpacing(16);
    m_scroller = makeTransparentScrollArea(m_content);
    outer->addWidget(m_scroller);
    _build();
    // The normal forms and the morphology section follow the pipeline, which lands after the
    // entry is first shown; the scroll position stays where the reader left it.
    if (auto *controller = fw::Container::instance().tryFind<DictionaryController>()) {
        fw::bindView(this,
            { controller->morphologyAnalysis().notifier(), controller->rootAspectAnalysis().notifier(),
                ThemeWatch::themeNotifier() },
            [this] {
                const int at = m_scroller->verticalScrollBar()->value();
                _build();
                m_scroller->verticalScrollBar()->setValue(at);
            });
    }
}

void DictionaryResultWidget::setInputs(DictionaryResultInputs inputs)
{
    m_inputs = std::move(inputs);
    _build();
}

QStringList DictionaryResultWidget::cardNames() const
{
    QStringList names;
    for (int i = 0; i < m_column->count(); ++i) {
        if (QWidget *w = m_column->itemAt(i)->widget(); w && !w->isHidden())
            names.append(w->objectName());
    }
    return names;
}

void DictionaryResultWidget::_build()
{
    MorphologyCardParts::clearSlot(m_column);
    if (!m_inputs.entry) {
        m_column->addStretch(1);
        return;
    }
    const DictionaryData &entry = *m_inputs.entry;
    const bool reroror = isRerororEntry(entry);
    auto add = [this](QWidget *w) {
        if (w)
            m_column->addWidget(w);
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
    m_column->addStretch(1);
}
