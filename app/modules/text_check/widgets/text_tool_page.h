#pragma once

#include <QHBoxLayout>
#include <QWidget>

/// The frame both language-tool pages share: the standard app bar over the page background and
/// a body built again from the controller whenever the width class or the theme changes. From
/// the large-screen width on, `centredRow` lays the body out as a centred 5 : 6 row.
class TextToolPage : public QWidget {
    Q_OBJECT
public:
    /// From the large-screen width on (the page fills the window, so its width is the window's).
    bool isWideLayout() const { return m_wide; }

protected:
    TextToolPage(const QString &objectName, const QString &title, QWidget *parent);

    /// Fills `body`, fresh and empty each time, for the current width class.
    virtual void buildBody(QWidget *body) = 0;
    /// The first build and the theme watch; call at the end of the subclass's constructor.
    void startBuilding();
    /// `left` and `right` side by side (5 : 6, `gap` apart) in a row centred in `body`, at most
    /// `maxWidth` wide.
    static void centredRow(QWidget *body, int maxWidth, int gap, QWidget *left, QWidget *right);

    void resizeEvent(QResizeEvent *event) override;

private:
    void _rebuild();

    QHBoxLayout *m_bodyRow = nullptr;
    QWidget *m_body = nullptr;
    bool m_wide = false;
    bool m_built = false;
};
