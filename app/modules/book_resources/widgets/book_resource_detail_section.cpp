/*
 * Lays out an entry's details as a header and labelled rows on a painted, rounded card. The rows
 * are built once, in the constructor, and the section keeps no copy of the entry: each value
 * widget carries its label and full text as properties, which `valueOf` reads back.
 */
#include "modules/book_resources/widgets/book_resource_detail_section.h"

#include "base/json.h"
#include "design/design_tokens.h"
#include "design/icons.h"
#include "modules/book_resources/widgets/book_resources_icons.h"
#include "modules/book_resources/widgets/book_resources_palette.h"
#include "modules/book_resources/widgets/book_resources_text.h"
#include "widgets/elided_text.h"
#include "widgets/glyph_icon.h"
#include "widgets/tinted_glyph_box.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

BookResourceDetailSection::BookResourceDetailSection(const BookResourceResponse &resource, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("bookResourceDetailSection"));
    const bool dark = DesignTokens::isDark();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 18, 20, 18);
    column->setSpacing(14);
    auto *header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(new GlyphIcon(Icons::info_outline, 20, DesignTokens::primary()));
    header->addWidget(
        BookResourcesText::label(QStringLiteral("详细信息"), 17, QFont::Bold, DesignTokens::mainText(dark)), 1);
    column->addLayout(header);
    // An empty description gets no row, so `valueOf` then returns an empty string for its label.
    // The last argument, 0, asks for the full text instead of one elided line.
    if (!resource.description.isEmpty())
        addRow(column, Icons::description, QStringLiteral("简介"), resource.description, 0);
    addRow(column, BookResourcesIcons::insert_drive_file, QStringLiteral("文件类型"), resource.fileType.toUpper(), 1);
    addRow(column, Icons::calendar_today, QStringLiteral("上传时间"), uploadDate(resource.createdAt), 1);
}

// `lines` is a switch, not a limit: 1 gives a single elided line, and any other number the whole
// text, selectable with the mouse.
void BookResourceDetailSection::addRow(
    QVBoxLayout *column, IconName icon, const QString &label, const QString &value, int lines)
{
    const bool dark = DesignTokens::isDark();
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    row->addWidget(new TintedGlyphBox(icon, DesignTokens::primary(), 34, 9, 18), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(3);
    texts->addWidget(BookResourcesText::label(label, 12, QFont::Normal, DesignTokens::secondaryText(dark)));
    QWidget *shown = nullptr;
    if (lines == 1) {
        shown = new ElidedText(value, AppFont::font(15, QFont::Medium), DesignTokens::mainText(dark), 1);
    } else {
        QLabel *full = BookResourcesText::label(value, 15, QFont::Normal, DesignTokens::mainText(dark));
        full->setTextInteractionFlags(Qt::TextSelectableByMouse);
        shown = full;
    }
    // `valueOf` finds the widget by this name and reads these two properties, so the names must
    // change together there. The text is stored uncut even where the widget shows it elided.
    shown->setObjectName(QStringLiteral("detailValue"));
    shown->setProperty("detailLabel", label);
    shown->setProperty("detailText", value);
    texts->addWidget(shown);
    row->addLayout(texts, 1);
    // The widgets were made without a parent; joining the section's layout makes them its
    // children, so Qt deletes them with it and `findChildren` can reach them.
    column->addLayout(row);
}

QString BookResourceDetailSection::valueOf(const QString &label) const
{
    // The first row with the label wins, so labels must stay unique within the section.
    for (QWidget *w : findChildren<QWidget *>(QStringLiteral("detailValue")))
        if (w->property("detailLabel").toString() == label)
            return w->property("detailText").toString();
    return {};
}

QString BookResourceDetailSection::uploadDate(const QString &createdAt)
{
    // A text that cannot be read as a time is shown as received. Otherwise only the date is kept,
    // in whatever time zone the parsed value carries, as nothing is converted here.
    const std::optional<QDateTime> time = jsonread::parseDateTime(createdAt);
    if (!time || !time->isValid())
        return createdAt;
    return time->date().toString(QStringLiteral("yyyy-MM-dd"));
}

void BookResourceDetailSection::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool dark = DesignTokens::isDark();
    // The bottom margin of 3 holds the shadow, which is the same shape moved down by 2 and so ends
    // 1 above the widget's edge. It is filled first, so the card covers all but its lower rim.
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -3);
    QPainterPath shadow;
    shadow.addRoundedRect(box.translated(0, 2), 18, 18);
    p.fillPath(shadow, BookResourcesPalette::black(dark ? 0.25 : 0.05));
    QPainterPath shape;
    shape.addRoundedRect(box, 18, 18);
    p.fillPath(shape, DesignTokens::cardColor(dark));
    p.setPen(QPen(DesignTokens::cardBorder(dark), 1));
    p.drawPath(shape);
}
