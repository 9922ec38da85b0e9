#pragma once

#include <QWidget>

/// A dark translucent 120×120 square with a large loader, laid over a page while `visible`;
/// hidden it takes no space.
class CustomLoading : public QWidget {
    Q_OBJECT
public:
    explicit CustomLoading(bool visible = false, QWidget *parent = nullptr);
    void setLoadingVisible(bool visible);
    bool loadingVisible() const { return m_visible; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_visible = false;
};
