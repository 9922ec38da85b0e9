/*
 * Builds one settings row as a card and keeps its switch equal to what the source reads. A click
 * runs the action and then reads the source again, and the source's notifiers lead to the same
 * read, so the position comes from the setting and not from the click. A theme change takes a
 * separate path that recolours the labels and repaints the switch.
 */
#include "widgets/settings/settings_toggle_row.h"

#include "design/app_icon.h"
#include "design/design_tokens.h"
#include "design/theme_watch.h"
#include "framework/async.h"
#include "utils/log_utils.h"
#include "widgets/settings/settings_glyph_tile.h"
#include "widgets/settings/settings_switch.h"
#include "widgets/settings/settings_text.h"
#include "widgets/settings_card.h"
#include "widgets/settings_card_widget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

SettingsToggleRow::SettingsToggleRow(const QString &title, const QString &description, IconName glyph,
                                     ToggleSource source, std::function<void()> action, QWidget *parent)
    : QWidget(parent), m_source(std::move(source)), m_action(std::move(action))
{
    setObjectName(QStringLiteral("SettingsToggleRow"));
    auto *content = new QWidget;
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(new SettingsGlyphTile(glyph));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    const bool dark = DesignTokens::isDark();
    m_title = settingsui::label(title, settingsui::font(15, QFont::Bold), settingsui::titleColour(dark));
    m_description = settingsui::label(description, settingsui::font(12), settingsui::subtitleColour(dark), nullptr, true);
    texts->addWidget(m_title);
    texts->addWidget(m_description);
    row->addLayout(texts, 1);
    // Without a reader the switch starts off, and refresh() then leaves it alone.
    m_switch = new SettingsSwitch(m_source.read ? m_source.read() : false);
    row->addWidget(m_switch, 0, Qt::AlignVCenter);

    // content was made without a parent; the card puts it in its own layout and so becomes its
    // owner.
    m_card = SettingsCardWidget::buildCard(content);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_card);

    connect(m_switch, &QAbstractButton::clicked, this, [this] {
        try {
            if (m_action)
                m_action();
        } catch (...) {
            LogUtils::printLog(QStringLiteral("SettingsToggleRow"),
                               QStringLiteral("开关操作失败: ") + fw::describeException(std::current_exception()));
        }
        // Placed after the catch so that it also runs when the action throws: the switch then goes
        // back to the stored value.
        refresh();
    });
    if (!m_source.changes.isEmpty()) {
        const QList<const fw::ObservableNotifier *> changes = m_source.changes;
        // One binding for each notifier, so that a change in a single one is enough for a new
        // read.
        for (const fw::ObservableNotifier *n : changes)
            fw::bindView(this, {n}, [this] { refresh(); });
    }
    ThemeWatch::onThemeChanged(this, [this] { restyle(); });
}

QString SettingsToggleRow::title() const
{
    return m_title->text();
}

void SettingsToggleRow::refresh()
{
    if (m_source.read)
        m_switch->setOn(m_source.read());
}

void SettingsToggleRow::restyle()
{
    // The labels got their colours once, at construction, so they must be set again here; the card
    // watches the theme itself.
    const bool dark = DesignTokens::isDark();
    settingsui::setLabelColour(m_title, settingsui::titleColour(dark));
    settingsui::setLabelColour(m_description, settingsui::subtitleColour(dark));
    m_switch->update();
}
