#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QSlider;
class QVBoxLayout;
class QAbstractButton;
class ReadingDetailController;

/// "阅读设置": the reader's size, font, text colour, paragraph background and translation switch,
/// each change applied at once through the controller; keeps no state of its own.
class FontSettingsSheet : public QWidget {
    Q_OBJECT
public:
    static inline const QString sampleText = QStringLiteral("Русский язык — один из восточнославянских языков.");
    static inline const QString chineseSample = QStringLiteral("俄语是东斯拉夫语支的一种语言。");

    explicit FontSettingsSheet(ReadingDetailController *controller, QWidget *parent = nullptr);

    /// Index of the selected background theme, -1 when none matches (the custom button is lit).
    int selectedBackgroundTheme() const;
    /// Index of the selected text colour, -1 when none matches.
    int selectedTextColor() const;
    QSlider *sizeSlider() const { return m_slider; }
    bool chinesePreviewShown() const;
    /// Taps: a theme circle, a colour circle, a font chip, the reset button.
    void tapBackgroundTheme(int index);
    void tapTextColor(int index);
    void tapFontFamily(const QString &family);
    void reset();

    /// The least colour picker: a grid of presets; `onPicked` gets the tapped one.
    static void showColorPicker(const QColor &current, std::function<void(const QColor &)> onPicked);

private:
    void rebuild();
    /// Paints the sheet's frame (background, handle, title, divider) for the current theme.
    void applyFrameStyle();
    QWidget *buildPreview();
    QWidget *buildBackgrounds();
    QWidget *buildStyle();
    QWidget *buildTranslationCard();

    QPointer<ReadingDetailController> m_controller;
    QVBoxLayout *m_sections = nullptr;
    QWidget *m_handle = nullptr;
    QLabel *m_title = nullptr;
    QWidget *m_divider = nullptr;
    QSlider *m_slider = nullptr;
    QLabel *m_chinese = nullptr;
};
