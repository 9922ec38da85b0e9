#pragma once

#include "framework/lifecycle.h"
#include "framework/observable.h"
#include "modules/handwriting/paper_style.h"
#include "widgets/account/text_input_controller.h"

#include <QColor>
#include <QCoroTask>
#include <QFont>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <memory>

/// The look of the paper text.
struct HandwritingTextStyle {
    QString family;
    qreal fontSize = 24;
    QColor color;
    qreal letterSpacing = 1.0;
    /// A multiple of the font size.
    qreal lineHeight = 1.5;

    /// The font to draw the text in (the family mapped to the bundled face).
    QFont font() const;
};

/// "/handwriting": Reroror text set in a cursive face on a sheet of paper, with the font, size,
/// ink, paper colour and ruling to choose, and the text exported as a transparent PNG.
class HandwritingController : public fw::Controller {
    Q_OBJECT
public:
    static constexpr qreal minFontSize = 12;
    static constexpr qreal maxFontSize = 48;
    static constexpr qint64 exportDelayMs = 100;
    static inline const QString tag = QStringLiteral("HandwritingController");

    explicit HandwritingController(QObject *parent = nullptr);
    ~HandwritingController() override;

    fw::Observable<QString> inputText;
    fw::Observable<QString> selectedFont{ QStringLiteral("MarckScript") };
    fw::ObservableList<QString> availableFonts;
    fw::Observable<qreal> fontSize{ 24 };
    fw::Observable<QColor> fontColor;
    fw::Observable<QColor> backgroundColor;
    fw::Observable<qreal> lineHeight{ 1.5 };
    fw::Observable<qreal> letterSpacing{ 1.0 };
    fw::Observable<qreal> paperPadding{ 20 };
    fw::Observable<PaperStyle> paperStyle{ PaperStyle::plain };
    fw::ObservableList<QColor> backgroundColors;
    fw::ObservableList<QColor> fontColors;
    /// Made in `onInit`; the page's input field is bound to it.
    std::unique_ptr<TextInputController> textController;
    /// The capture region (the text region of the paper); the page sets it.
    QPointer<QWidget> previewKey;

    void onInit() override;
    void onClose() override;

    void changePaperStyle(PaperStyle style);
    void changeBackgroundColor(const QColor &colour);
    void changeFontColor(const QColor &colour);
    void changeFont(const QString &family);
    void changeFontSize(qreal size);
    void clearText();
    void setDefaultText();
    HandwritingTextStyle currentTextStyle() const;

    /// Shares the paper text as a PNG. A tap while an export runs is ignored.
    QCoro::Task<> shareAsImage();
    bool isExporting() const { return m_exporting; }

    static QString sampleText();

private:
    bool m_exporting = false;
};
