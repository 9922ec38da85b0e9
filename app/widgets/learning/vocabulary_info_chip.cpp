/*
 * Builds a chip by setting up its VocabularyPanel base, which paints the box, and laying an
 * optional icon and a label over it in one row.
 */
#include "widgets/learning/vocabulary_info_chip.h"

#include "widgets/glyph_icon.h"

#include <QHBoxLayout>

VocabularyInfoChip::VocabularyInfoChip(
    IconName icon, const QString &label, const QColor &colour, bool isTablet, QWidget *parent)
    : VocabularyPanel(parent)
{
    setFill(vocabularyAlpha(colour, 0.1));
    setBorder(vocabularyAlpha(colour, 0.3));
    setRadius(isTablet ? 14 : 12);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(isTablet ? 12 : 10, isTablet ? 8 : 6, isTablet ? 12 : 10, isTablet ? 8 : 6);
    row->setSpacing(isTablet ? 6 : 4);
    // A null icon adds no widget, so the text starts right at the left margin.
    if (!icon.isNull())
        row->addWidget(new GlyphIcon(icon, isTablet ? 16 : 14, colour));
    m_label = vocabularyLabel(label, isTablet ? 13 : 12, colour, QFont::Medium);
    row->addWidget(m_label);
    // Keeps the chip from growing past its content when a layout has room to spare.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

QString VocabularyInfoChip::label() const
{
    return m_label->text();
}
