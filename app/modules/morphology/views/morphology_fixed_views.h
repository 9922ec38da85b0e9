#pragma once

#include <QWidget>

/// The fixed views of the morphology screen: the welcome view shown before any result (also the
/// desktop left pane's empty state), the empty right pane, and the note for a word that does not
/// inflect.
class MorphologyInitialView : public QWidget {
    Q_OBJECT
public:
    explicit MorphologyInitialView(QWidget *parent = nullptr);
};

class EmptyResultView : public QWidget {
    Q_OBJECT
public:
    explicit EmptyResultView(QWidget *parent = nullptr);
};

class OnlySmartAnalysisNoteCard : public QWidget {
    Q_OBJECT
public:
    static inline const QString noteText = QStringLiteral(u"该词属于不变量（如副词、介词等），无需变格变位。");
    explicit OnlySmartAnalysisNoteCard(QWidget *parent = nullptr);
};

/// The guide dialog over the current route; returns at once. A tap outside or its button closes it.
void showMorphologyHelpDialog();
