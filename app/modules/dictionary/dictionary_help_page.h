#pragma once

#include "design/icon_name.h"

#include <QList>
#include <QString>
#include <QWidget>

/// Fixed help texts: a welcome card and four collapsible sections of questions and answers.
class DictionaryHelpPage : public QWidget {
    Q_OBJECT
public:
    struct HelpItem {
        QString question;
        QString answer;
    };
    struct HelpSection {
        QString title;
        IconName icon;
        QList<HelpItem> items;
    };

    explicit DictionaryHelpPage(QWidget *parent = nullptr);

    const QList<HelpSection> &helpSections() const { return m_helpSections; }
    static QList<HelpSection> _loadHelpData();
    /// Expanded state of each section's tile, in order.
    QList<bool> expanded() const;
    void toggleSection(int index);

private:
    QList<HelpSection> m_helpSections;
    QList<QWidget *> m_bodies;
};
