#pragma once

#include "modules/custom_wordbook/custom_wordbook_controller.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class SelectionBlend;
class VocabularyPanel;

/// One found word as a selectable card: check box, word with its pronunciation, translation and
/// explanation (two lines at most). Selected means the very word object is chosen.
class WordCard : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal cardRadius = 16;
    /// The primary colour's opacity in the selected card's shadow.
    static constexpr qreal selectedShadowOpacity = 0.25;

    /// A result of the shared search: follows the controller's selection; a tap toggles it there.
    WordCard(WordRef word, CustomWordbookController *controller, QWidget *parent = nullptr);
    /// A card whose selection its owner keeps (the batch results page).
    WordCard(WordRef word, bool selected, std::function<void()> onTap, QWidget *parent = nullptr);

    const WordRef &word() const { return m_word; }
    bool isSelectedShown() const { return m_selected; }
    void setSelected(bool selected);
    void tap();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void _build();

    WordRef m_word;
    bool m_selected = false;
    std::function<void()> m_onTap;
    VocabularyPanel *m_card = nullptr;
    VocabularyPanel *m_box = nullptr;
    QWidget *m_check = nullptr;
    SelectionBlend *m_blend = nullptr;
    void _paintSelection();
};
