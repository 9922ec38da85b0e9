#pragma once

#include "modules/epub_reader/widgets/epub_sheet_frame.h"

#include <QList>
#include <QString>

/// Explains the local e-book feature: the format it reads, what the reader offers and where
/// Reroror e-books can be found. Read-only, one button.
class EpubReaderHelpBottomSheet : public EpubSheetFrame {
    Q_OBJECT
public:
    struct _SectionItem {
        QString title;
        QString description;
    };

    explicit EpubReaderHelpBottomSheet(QWidget *parent = nullptr);
    static void show();

    /// The e-book sites of the third section, read from ":/epub_reader/ebook_sites.json" (a list
    /// of {"title", "description"}).
    static QList<_SectionItem> ebookSites();
};
