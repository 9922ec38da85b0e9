#pragma once

#include "modules/mine/delete/delete_account_answers.h"

#include <QPointer>
#include <QWidget>

#include <QCoroTask>

class DeleteAccountFlowController;
class QAbstractButton;
class QLabel;
class QProgressBar;
class QVBoxLayout;

/// The screen of "/delete-account-flow": fourteen steps of acknowledgements and questions that
/// end in a deletion request, sent as a feedback report by DeleteAccountFlowController. The page
/// keeps the answers and the step; moving between steps keeps them.
///
/// The user is told the account will be deleted, signed out and sent to "/login" only once the
/// server accepted the report; a refused or failed report shows an error and leaves the user
/// signed in on the last step.
class DeleteAccountFlowPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int stepCount = 14;
    /// The text step 9 asks for.
    static inline const QString identityPhrase = QStringLiteral("确认注销");

    explicit DeleteAccountFlowPage(QWidget *parent = nullptr);

    int currentStep() const { return m_step; }
    const DeleteAccountAnswers &answers() const { return m_answers; }
    /// Whether the right-hand button may move on from the current step.
    bool canProceed() const;
    bool isSubmitting() const;

    QAbstractButton *backButton() const { return m_back; }
    QAbstractButton *nextButton() const { return m_next; }
    /// The card of the current step (rebuilt on every step change).
    QWidget *stepCard() const { return m_card; }

    void goForward();
    void goBack();
    /// Step 14's button: hands the answers to the controller. Returns whether the request was
    /// accepted (and the user signed out); an empty problem description goes back to its step.
    QCoro::Task<bool> submit();

private:
    void showStep(int step);
    void refreshControls();
    QWidget *buildStep(int step);
    QWidget *buildTicks(const QStringList &texts, std::initializer_list<bool *> flags);
    QWidget *buildRadio(const QStringList &options, int *choice);
    QWidget *buildMultiTicks(const QStringList &options, QList<int> *ticked);

    DeleteAccountAnswers m_answers;
    int m_step = 0;
    QPointer<DeleteAccountFlowController> m_controller;
    QLabel *m_progressText = nullptr;
    QProgressBar *m_progress = nullptr;
    QVBoxLayout *m_cardHost = nullptr;
    QPointer<QWidget> m_card;
    QAbstractButton *m_back = nullptr;
    QAbstractButton *m_next = nullptr;
    QLabel *m_problemError = nullptr;
};
