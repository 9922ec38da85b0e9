#pragma once

#include <QPointer>
#include <QWidget>

class AboutController;
class QAbstractButton;

/// The screen of "/about": the logo (which also hides the developer entry), the product name and
/// version, a letter from the developer, the update, filing and legal tiles, the contact buttons
/// and a footer, in one column at most 1000 logical pixels wide.
class AboutPage : public QWidget {
    Q_OBJECT
public:
    explicit AboutPage(QWidget *parent = nullptr);

    QAbstractButton *logo() const { return m_logo; }

private:
    QPointer<AboutController> m_controller;
    QAbstractButton *m_logo = nullptr;
};
