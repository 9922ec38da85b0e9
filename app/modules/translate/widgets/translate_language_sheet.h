#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

class QAbstractButton;
class TranslateController;

/// The language picker of one side, a bottom sheet at most 70 % of the window high: every
/// language in table order with its English name; the side's current language marked, the other
/// side's greyed and not choosable, so both sides never become equal.
class TranslateLanguageSheet : public QWidget {
    Q_OBJECT
public:
    TranslateLanguageSheet(TranslateController &controller, bool isSource, QWidget *parent = nullptr);

    /// Shows the sheet in the main window; a tapped row sets the side and closes it.
    static TranslateLanguageSheet *present(TranslateController &controller, bool isSource);

    QString title() const { return m_title; }
    /// One row per language, in table order.
    const QList<QAbstractButton *> &rows() const { return m_rows; }

Q_SIGNALS:
    void closeRequested();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPointer<TranslateController> m_controller;
    QString m_title;
    QList<QAbstractButton *> m_rows;
};
