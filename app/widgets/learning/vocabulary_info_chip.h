#pragma once

#include "design/icon_name.h"
#include "widgets/learning/vocabulary_widget_kit.h"

/// A small labelled chip: icon and label in `colour` on the colour at 10 % with a 30 % border.
class VocabularyInfoChip : public VocabularyPanel {
    Q_OBJECT
public:
    VocabularyInfoChip(
        IconName icon, const QString &label, const QColor &colour, bool isTablet = false, QWidget *parent = nullptr);
    QString label() const;

private:
    QLabel *m_label = nullptr;
};
