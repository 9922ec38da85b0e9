#pragma once

#include "design/icon_name.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <optional>

/// The cover rules of a wordbook card, shared by every picker of the user's books.
namespace WordbookCover {

/// A name of more than 6 user-perceived characters cut to its first 6 and "..."; shorter ones as
/// they are.
QString shortTitle(const QString &bookName);
/// The text the colour and icon are chosen from: the category, or "其它" without one.
QString coverKey(const std::optional<QString> &category);
QColor color(const std::optional<QString> &category);
/// School, briefcase, share or book, by the first keyword rule that matches.
IconName icon(const std::optional<QString> &category);

} // namespace WordbookCover

/// A book-shaped cover, 80 × 100: a diagonal gradient of the cover colour, the category icon in a
/// translucent circle, the short title on a dark strip and a darker spine at the right.
class WordbookCoverView : public QWidget {
    Q_OBJECT
public:
    WordbookCoverView(const QString &bookName, const std::optional<QString> &category, QWidget *parent = nullptr);

    QString title() const { return m_title; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_title;
    QColor m_color;
    IconName m_icon;
};
