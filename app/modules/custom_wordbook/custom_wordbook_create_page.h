#pragma once

#include "modules/custom_wordbook/custom_wordbook.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class CustomWordbookController;
class QVBoxLayout;

/// Creates a custom wordbook, or edits `book`. The form lives in the shared controller, so the
/// page keeps nothing: a creation left unsaved shows its draft again next time; an edit left
/// unsaved is not shown to the next creation, which starts from the defaults.
class CustomWordbookCreatePage : public QWidget {
    Q_OBJECT
public:
    explicit CustomWordbookCreatePage(std::optional<CustomWordbook> book = std::nullopt, QWidget *parent = nullptr);

    /// Wider than this: the tablet layout with the preview panel.
    static constexpr int tabletMinWidth = 600;
    static bool usesTabletLayout(int width) { return width > tabletMinWidth; }

    std::optional<CustomWordbook> book;
    bool isEditMode() const { return book.has_value(); }
    bool isTabletLayout() const { return m_tablet; }
    CustomWordbookController *controller() const { return m_controller; }

    /// The switch asks for `on`: refused with a dialog for an existing book under 30 words.
    void _togglePublic(bool on);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void _rebuild();
    QWidget *_buildForm();
    QWidget *_buildPreview();
    void _refreshPreview();
    void _showPublicRefused();

    QPointer<CustomWordbookController> m_controller;
    QVBoxLayout *m_body = nullptr;
    QWidget *m_content = nullptr;
    QWidget *m_preview = nullptr;
    bool m_tablet = false;
    bool m_built = false;
};
