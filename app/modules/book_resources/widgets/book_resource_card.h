#pragma once

#include "modules/book_resources/models/book_resource_models.h"

#include <QWidget>

#include <functional>

/// One catalogue entry as a small book cover in the result grid: coloured by its category,
/// marked with its file type, its title, uploader and category. Keeps no state; a tap anywhere
/// calls the callback.
class BookResourceCard : public QWidget {
    Q_OBJECT
public:
    /// Width to height.
    static constexpr qreal aspectRatio = 0.68;

    BookResourceCard(BookResourceResponse entry, std::function<void()> onTap, QWidget *parent = nullptr);

    const BookResourceResponse &entry() const { return m_entry; }
    /// The label shown in the category pill.
    QString categoryText() const;
    /// The file type as shown in the badge (capitals).
    QString fileTypeText() const { return m_entry.fileType.toUpper(); }
    bool showsUploader() const { return !m_entry.uploaderName.isEmpty(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    BookResourceResponse m_entry;
    std::function<void()> m_onTap;
};
