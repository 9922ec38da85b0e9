/*
 * Builds the pronunciation hub, with its banner, tab bar and one embedded panel, and the detail
 * page for a single rule. Both pages read their state from the shared controller and draw it in a
 * build step that runs again when a watched observable changes. Tapping a tab only writes the
 * controller's current tab; the binding made in the constructor then asks for the redraw. The last
 * tab drawn is remembered between builds so that the highlight can move from it. Both pages put
 * their content into the same scrolling frame.
 */
#include "modules/pronunciation/pronunciation_panels.h"

#include "design/design_tokens.h"
#include "design/icons.h"
#include "framework/async.h"
#include "modules/pronunciation/pronunciation_controller.h"
#include "modules/pronunciation/pronunciation_palette.h"
#include "widgets/app_background.h"
#include "widgets/app_bar_factory.h"
#include "widgets/glyph_icon.h"
#include "widgets/grow_with_text.h"
#include "widgets/learning/phonetics_kit.h"
#include "widgets/selection_blend.h"
#include "widgets/unified_app_bar_button.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

namespace K = PhoneticsKit;
namespace Pron = PronunciationPalette;

// Puts the app bar above a scroll area, so the bar stays in place while the body scrolls. The
// returned widget has no parent set here, so the caller has to place it.
QWidget *hubFrame(const QString &title, QList<QWidget *> actions, QWidget *body)
{
    auto *host = new QWidget;
    auto *v = new QVBoxLayout(host);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    v->addWidget(AppBarFactory::standard(title, actions));
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    // The content follows the viewport's width instead of keeping its own size, so long text can
    // wrap to the window.
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    auto *outer = new QWidget;
    auto *oh = new QHBoxLayout(outer);
    oh->setContentsMargins(16, 8, 16, 24);
    // The cap works with the 1:100:1 stretches below. On a narrow window the body takes nearly all
    // the width; with 1600 pixels inside the margins it stops at 1000 and the two stretches share
    // the rest, about 300 on each side, which keeps it centred.
    body->setMaximumWidth(1000);
    oh->addStretch(1);
    oh->addWidget(body, 100);
    oh->addStretch(1);
    scroll->setWidget(outer);
    v->addWidget(scroll, 1);
    return new AppBackground(host);
}

} // namespace

PronunciationPage::PronunciationPage(QWidget *parent) : PronunciationView(parent)
{
    setObjectName(QStringLiteral("PronunciationPage"));
    // Only the tab observable is bound here, so a change to the filters or the quiz does not
    // redraw the hub through this binding.
    if (m_controller)
        fw::bindView(this, { m_controller->currentTab.notifier() }, [this] { scheduleRebuild(); });
    // The first build is started here and not left to the base constructor, because a virtual call
    // made there would not reach this class's build().
    rebuild();
}

QWidget *PronunciationPage::build()
{
    const bool dark = DesignTokens::isDark();
    // The button and tab callbacks capture this guarded pointer by value. It turns null when the
    // controller is destroyed, so each callback tests it before use.
    QPointer<PronunciationController> pc = m_controller;
    auto *reset = new UnifiedAppBarButton(
        Icons::refresh,
        [pc] {
            if (pc)
                pc->resetPractice();
        },
        QStringLiteral("重置练习"));
    reset->setObjectName(QStringLiteral("resetPracticeButton"));

    auto *body = new QWidget;
    auto *v = new QVBoxLayout(body);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(24);
    auto *banner = new K::Box(dark ? Pron::bannerDarkFrom() : Pron::bannerLightFrom(), 24, Qt::transparent, 1,
        dark ? Pron::bannerDarkTo() : Pron::bannerLightTo());
    banner->setMinimumHeight(150);
    auto *bh = new QHBoxLayout(banner);
    bh->setContentsMargins(24, 20, 24, 20);
    auto *bv = new QVBoxLayout;
    bh->addLayout(bv, 1);
    bv->setSpacing(8);
    auto *chip = new K::Box(Qt::transparent, 10, K::tint(Qt::white, 0.7));
    auto *cl = new QHBoxLayout(chip);
    cl->setContentsMargins(10, 3, 10, 3);
    cl->addWidget(K::label(QStringLiteral("基础发音"), 12, QFont::Medium, Qt::white, Qt::AlignLeft, false));
    // The left alignment keeps the chip at its own width; without it the layout would stretch it
    // across the column.
    bv->addWidget(chip, 0, Qt::AlignLeft);
    bv->addWidget(K::label(QStringLiteral("俄语拼读表"), 26, QFont::Bold, Qt::white));
    bv->addWidget(K::label(QStringLiteral("掌握 33 个字母发音与拼读规则"), 14, QFont::Normal, K::tint(Qt::white, 0.9)));
    bh->addWidget(new GlyphIcon(Icons::abc, 96, K::tint(Qt::white, 0.15)), 0, Qt::AlignVCenter);
    v->addWidget(banner);

    auto *tabs = new K::Box(DesignTokens::cardColor(dark), 16, DesignTokens::cardBorder(dark));
    auto *th = new QHBoxLayout(tabs);
    th->setContentsMargins(6, 6, 6, 6);
    th->setSpacing(6);
    const QStringList labels = { QStringLiteral("组合表"), QStringLiteral("发音规则"), QStringLiteral("练习") };
    const int current = m_controller->currentTab();
    // Tab 0 also stands for any index outside 0 to 2, since switchTab() stores its argument
    // unchecked. With index 5, tab 0 is highlighted and the panel choice below falls to its last
    // branch, the combination table. Keep the two in step.
    const auto isOn
        = [](int tab, int selected) { return tab == selected || (tab == 0 && (selected < 0 || selected > 2)); };
    // The page is drawn again for a new tab: the highlight blends over from the tab shown before.
    const int shown = m_shownTab.value_or(current);
    // Stored only after the old value has been read. Going from tab 0 to tab 2 gives shown 0 and
    // current 2: tab 0 blends out, tab 2 blends in and tab 1 stays off. On the first build both
    // are equal, so nothing changes colour.
    m_shownTab = current;
    for (int i = 0; i < labels.size(); ++i) {
        const bool on = isOn(i, current);
        auto *tab = new K::Box(Qt::transparent, 12, Qt::transparent);
        tab->setObjectName(QStringLiteral("hubTab_%1").arg(i));
        // Holds the final state at once, while the colours may still be blending towards it.
        tab->setProperty("selected", on);
        GrowWithText::height(tab, 44);
        tab->setOnTap([pc, i] {
            if (pc)
                pc->switchTab(i);
        });
        auto *tl = new QVBoxLayout(tab);
        QLabel *label = K::label(labels.at(i), 15, QFont::Normal, Pron::grey(), Qt::AlignCenter, false);
        tl->addWidget(label);
        // Here t runs from 0 for unselected to 1 for selected, and fill, border and text colour
        // all follow it. The font weight has no gradual step, so it switches to bold at the
        // halfway point.
        SelectionBlend *blend = SelectionBlend::attach(tab, isOn(i, shown), on, [tab, label](qreal t) {
            tab->setColours(SelectionBlend::mix(Qt::transparent, K::tint(DesignTokens::primary(), 0.12), t),
                SelectionBlend::mix(Qt::transparent, K::tint(DesignTokens::primary(), 0.5), t));
            QPalette palette = label->palette();
            palette.setColor(QPalette::WindowText, SelectionBlend::mix(Pron::grey(), DesignTokens::primary(), t));
            label->setPalette(palette);
            QFont font = label->font();
            font.setWeight(t >= 0.5 ? QFont::Bold : QFont::Normal);
            label->setFont(font);
        });
        tab->setProperty("selection", QVariant::fromValue<QObject *>(blend));
        th->addWidget(tab, 1);
    }
    v->addWidget(tabs);
    // Only the current tab's panel exists. Each build creates a new one, so state that must
    // outlive a tab switch belongs in the controller, not in the panel.
    PronunciationView *panel = nullptr;
    if (current == 1)
        panel = new PronunciationRulesPage;
    else if (current == 2)
        panel = new PronunciationPracticePage;
    else
        panel = new PronunciationCombinationPage;
    panel->showEmbedded();
    v->addWidget(panel);
    v->addStretch(1);
    return hubFrame(QStringLiteral("俄语拼读"), { reset }, body);
}

PronunciationRuleDetailPage::PronunciationRuleDetailPage(QString ruleId, QWidget *parent)
    : PronunciationView(parent), m_ruleId(std::move(ruleId))
{
    setObjectName(QStringLiteral("PronunciationRuleDetailPage"));
    // Watching the rule list lets a page opened before its rule is in the list replace the
    // "missing" text once the list changes.
    if (m_controller)
        fw::bindView(this, { m_controller->rules.notifier() }, [this] { scheduleRebuild(); });
    rebuild();
}

QWidget *PronunciationRuleDetailPage::build()
{
    const bool dark = DesignTokens::isDark();
    // The rule is looked up by id on every build, so a changed list shows its new content. The
    // local optional owns the rule for the whole function, which keeps the references in the
    // examples loop valid.
    const std::optional<PronunciationRule> rule = m_controller->ruleById(m_ruleId);
    auto *body = new QWidget;
    auto *v = new QVBoxLayout(body);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(20);
    // An unknown or empty id ends here with a message in the usual frame. Everything below relies
    // on the rule being present.
    if (!rule) {
        QLabel *missing = K::label(
            QStringLiteral("规则不存在"), 16, QFont::Normal, DesignTokens::secondaryText(dark), Qt::AlignCenter);
        missing->setObjectName(QStringLiteral("ruleMissing"));
        v->addSpacing(120);
        v->addWidget(missing);
        return hubFrame(QStringLiteral("规则详情"), {}, body);
    }
    const Pron::CategoryColours cc = Pron::category(rule->category);
    const QColor text = dark ? cc.darkText : cc.text;
    auto *card = new K::Box(dark ? cc.darkCard : cc.from, 20, K::tint(cc.accent, 0.5));
    card->setObjectName(QStringLiteral("ruleDetailCard"));
    auto *cv = new QVBoxLayout(card);
    cv->setContentsMargins(20, 18, 20, 18);
    cv->setSpacing(10);
    auto *head = new QHBoxLayout;
    head->setSpacing(12);
    auto *icon = new K::Box(K::tint(cc.accent, 0.15), 12);
    // 48 less the 12 margin on both sides leaves exactly the 24 that the glyph needs.
    icon->setFixedSize(48, 48);
    auto *il = new QVBoxLayout(icon);
    il->setContentsMargins(12, 12, 12, 12);
    il->addWidget(new GlyphIcon(Icons::school, 24, cc.accent));
    head->addWidget(icon);
    auto *titles = new QVBoxLayout;
    titles->addWidget(K::label(rule->title, 20, QFont::Bold, text));
    titles->addWidget(K::label(rule->categoryLabel, 14, QFont::Normal, K::tint(text, 0.7)));
    head->addLayout(titles, 1);
    cv->addLayout(head);
    cv->addWidget(K::label(rule->description, 16, QFont::Normal, K::tint(text, 0.8)));
    auto *level = new QHBoxLayout;
    level->addWidget(K::label(QStringLiteral("难度: "), 14, QFont::Medium, text, Qt::AlignLeft, false));
    auto *stars = new QHBoxLayout;
    stars->setSpacing(1);
    // Always five stars: level 3 fills indexes 0 to 2 and outlines 3 and 4. A level of 0 or less
    // gives five outlines, and one above 5 gives five filled stars.
    for (int i = 0; i < 5; ++i)
        stars->addWidget(new GlyphIcon(i < rule->level ? Icons::star : Icons::star_border, 16, cc.accent));
    level->addLayout(stars);
    level->addStretch(1);
    cv->addLayout(level);
    v->addWidget(card);

    auto *content = new K::Box(DesignTokens::cardColor(dark), 20, DesignTokens::cardBorder(dark));
    auto *tv = new QVBoxLayout(content);
    tv->setContentsMargins(20, 18, 20, 18);
    tv->setSpacing(12);
    auto *th = new QHBoxLayout;
    th->addWidget(new GlyphIcon(Icons::description, 20, DesignTokens::primary()));
    th->addWidget(K::label(QStringLiteral("详细说明"), 17, QFont::Bold, DesignTokens::mainText(dark)), 1);
    tv->addLayout(th);
    // Trimming drops blank lines at the start and end of the text, which would show as gaps in the
    // card; line breaks inside it stay.
    QLabel *full = K::label(rule->content.trimmed(), 16, QFont::Normal, DesignTokens::mainText(dark));
    full->setObjectName(QStringLiteral("ruleDetailContent"));
    tv->addWidget(full);
    // A rule without examples gets no heading either, so no empty section appears.
    if (!rule->examples.isEmpty()) {
        auto *eh = new QHBoxLayout;
        eh->addWidget(new GlyphIcon(Icons::lightbulb, 20, Pron::lightbulb()));
        QLabel *heading = K::label(QStringLiteral("示例"), 17, QFont::Bold, DesignTokens::mainText(dark));
        heading->setObjectName(QStringLiteral("examplesHeading"));
        eh->addWidget(heading, 1);
        tv->addLayout(eh);
        for (const RuleExample &e : rule->examples) {
            auto *box = new K::Box(K::tint(Pron::grey(), dark ? 0.15 : 0.08), 12, K::tint(Pron::grey(), 0.3));
            auto *bv = new QVBoxLayout(box);
            bv->setContentsMargins(14, 10, 14, 10);
            bv->setSpacing(4);
            bv->addWidget(K::label(e.label, 14, QFont::Bold, DesignTokens::primary()));
            bv->addWidget(K::label(e.text, 14, QFont::Normal, DesignTokens::mainText(dark)));
            // Transcription and translation are optional, and an empty one adds no label, so it
            // leaves no extra spacing in the box. The label and text lines are added in every
            // case.
            if (!e.ipa.isEmpty()) {
                QLabel *ipa = K::label(e.ipa, 14, QFont::Normal, Pron::ipaBlue());
                QFont f = ipa->font();
                f.setItalic(true);
                ipa->setFont(f);
                bv->addWidget(ipa);
            }
            if (!e.translation.isEmpty())
                bv->addWidget(K::label(e.translation, 14, QFont::Normal, Pron::translationGreen()));
            tv->addWidget(box);
        }
    }
    v->addWidget(content);
    // Takes up the spare height when the content is shorter than the viewport, so the cards stay
    // at the top and are not stretched.
    v->addStretch(1);
    return hubFrame(QStringLiteral("规则详情"), {}, body);
}
