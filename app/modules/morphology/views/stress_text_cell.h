#pragma once

#include <QLabel>
#include <QPointer>
#include <QString>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class StressService;

/// One form of a declension or conjugation table, shown with its stress mark once the stress
/// server (or its cache) has it. A tap hands the plain form to `onTap`.
///
/// A cell given a new form drops the old stressed text and looks the new form up; an answer is
/// shown only while the cell still shows the form it was asked for, so a late answer for an old
/// form never lands on a new one.
class StressTextCell : public QLabel {
    Q_OBJECT
public:
    explicit StressTextCell(QString word, std::function<void(const QString &)> onTap = {}, QWidget *parent = nullptr);
    ~StressTextCell() override;

    /// A redraw with `word`: a new lookup only when it differs from the current form.
    void setWord(const QString &word);
    QString word() const { return m_word; }
    std::optional<QString> displayText() const { return m_displayText; }

Q_SIGNALS:
    /// A lookup ended, whether or not it changed the text.
    void lookupFinished();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    static QCoro::Task<> _lookup(QPointer<StressTextCell> self, std::shared_ptr<StressService> service, QString word);
    void _loadStress();
    void _refresh();

    QString m_word;
    std::optional<QString> m_displayText;
    std::function<void(const QString &)> m_onTap;
    /// Shared with running lookups, which may outlive the cell.
    std::shared_ptr<StressService> m_stressService;
};
