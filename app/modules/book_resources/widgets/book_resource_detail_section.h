#pragma once

#include "design/icon_name.h"
#include "modules/book_resources/models/book_resource_models.h"

#include <QWidget>

class QVBoxLayout;

/// The "详细信息" card of the detail screen: description (when there is one), file type and
/// upload date.
class BookResourceDetailSection : public QWidget {
    Q_OBJECT
public:
    explicit BookResourceDetailSection(const BookResourceResponse &resource, QWidget *parent = nullptr);

    /// "2024-05-01" of an ISO-8601 time (one with a zone or offset taken in UTC); the text itself
    /// when it cannot be read.
    static QString uploadDate(const QString &createdAt);
    /// The value shown under `label` ("简介", "文件类型", "上传时间"); empty when the row is absent.
    QString valueOf(const QString &label) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void addRow(QVBoxLayout *column, IconName icon, const QString &label, const QString &value, int lines);
};
