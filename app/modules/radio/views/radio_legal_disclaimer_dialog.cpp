/*
 * Shows the radio's legal notice as a modal dialog with one confirm button. show() derives the
 * height from the current window, builds the dialog and presents it on that window's modal layer;
 * the constructor stacks a title, a scroll area with the clauses and the button. The button only
 * closes the dialog: no consent is stored or reported here. The widget paints its own rounded
 * card, while the boxes inside are drawn by style sheets.
 */
#include "modules/radio/views/radio_legal_disclaimer_dialog.h"

#include "design/app_font.h"
#include "framework/app_window.h"
#include "framework/async.h"
#include "framework/modal_layer.h"
#include "modules/radio/models/radio_category_palette.h"
#include "modules/radio/views/radio_style.h"
#include "widgets/glyph_icon.h"
#include "widgets/transparent_scroll_area.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Plain text keeps any markup-like characters in a clause visible as typed and honours its line
// breaks. The colour goes to ThemeWatch as a token instead of being set on the label directly. The
// label has no parent until the caller adds it to a layout.
QLabel *disclaimerText(const QString &value, qreal px, int weight, const QColor &colour)
{
    auto *l = new QLabel(value);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    AppFont::setScaledFont(l, px, weight);
    ThemeWatch::followColour(l, QPalette::WindowText, RadioStyle::textTokenOf(colour));
    return l;
}

QWidget *_buildNoticeBox(const RadioLegalDisclaimerDialog::Section &section, bool dark)
{
    auto *box = new QWidget;
    // The style sheet selects by this name, so the border and background stay on the box; without
    // a selector the child widgets would take them too.
    box->setObjectName(QStringLiteral("radioNoticeBox"));
    // Makes a plain QWidget paint the background and border of its style sheet.
    box->setAttribute(Qt::WA_StyledBackground);
    // The colour is captured by value because `section` refers into a list that is gone once the
    // dialog is built, while this function may run later. Its own `dark` parameter hides the outer
    // one, so the tint fits the theme it is called with.
    ThemeWatch::followStyleSheet(box, [colour = section.colour](bool dark) {
        return QStringLiteral("#radioNoticeBox { background: %1; border: 1px solid %2; border-radius: 12px; }")
            .arg(RadioStyle::withAlpha(colour, dark ? 0.12 : 0.06).name(QColor::HexArgb),
                RadioStyle::withAlpha(colour, 0.35).name(QColor::HexArgb));
    });
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(8);
    auto *head = new QHBoxLayout;
    auto *chip = new QWidget;
    chip->setFixedSize(26, 26);
    chip->setStyleSheet(QStringLiteral("background: %1; border-radius: 7px;")
                            .arg(RadioStyle::withAlpha(section.colour, 0.18).name(QColor::HexArgb)));
    auto *chipLayout = new QVBoxLayout(chip);
    chipLayout->setContentsMargins(0, 0, 0, 0);
    chipLayout->addWidget(new GlyphIcon(Icons::info_outline, 16, section.colour), 0, Qt::AlignCenter);
    head->addWidget(chip);
    head->addSpacing(6);
    // The stretch gives the title the width left beside the chip, and a long title wraps there.
    head->addWidget(disclaimerText(section.title, 15, QFont::Bold, section.colour), 1);
    column->addLayout(head);
    QStringList numbered;
    // The number is filled in first and the clause last, so a "%1" inside a clause would not be
    // taken for a place to fill. The first clause gets "1. ".
    for (int i = 0; i < section.clauses.size(); ++i)
        numbered << QStringLiteral("%1. %2").arg(i + 1).arg(section.clauses.at(i));
    column->addWidget(disclaimerText(numbered.join(QLatin1Char('\n')), 13, QFont::Normal, RadioStyle::subText(dark)));
    return box;
}

} // namespace

// The order here is the order on screen. Titles carry their numeral in the text and each section
// names its colour index, 0 to 6, so adding or moving a section means adjusting both by hand.
// Clauses carry no number: _buildNoticeBox() counts them.
QList<RadioLegalDisclaimerDialog::Section> RadioLegalDisclaimerDialog::sections()
{
    return {
        { QStringLiteral("一、运营主体说明"), RadioStyle::noticeColour(0),
            { QStringLiteral("本应用整体由中国大陆境内公司负责开发、维护与运营。"),
                QStringLiteral("电台功能由境外独立公司运营并提供。"),
                QStringLiteral("境外运营方承担电台功能的主要法律责任与合规义务。"),
                QStringLiteral("本应用仅为电台功能提供技术接入。"),
                QStringLiteral("本应用仅在明知接入违法内容时承担相应责任。") } },
        { QStringLiteral("二、地区限制与合规声明"), RadioStyle::noticeColour(1),
            { QStringLiteral("电台功能仅面向中国大陆以外的用户提供。"),
                QStringLiteral("依据中国大陆广播电视及网络视听相关法规，中国大陆用户不得使用本功能。"),
                QStringLiteral("本功能仅供个人非商业性质的语言学习使用。"),
                QStringLiteral("用户须自行确保其使用行为符合所在地法律法规。"),
                QStringLiteral("境外运营方负责电台功能的合规事宜。") } },
        { QStringLiteral("三、技术实现说明"), RadioStyle::noticeColour(2),
            { QStringLiteral("所列电台为公开播出的广播信号，由用户设备自身的接收硬件接收，与传统收音机相同。"),
                QStringLiteral("本应用不提供、不存储、不缓存、不转码、不编辑、不分发任何音频内容。"),
                QStringLiteral("音频均为实时接收，不作任何留存。"),
                QStringLiteral("本应用不从事任何音频聚合或分发业务。") } },
        { QStringLiteral("四、知识产权声明"), RadioStyle::noticeColour(3),
            { QStringLiteral("所有节目内容的知识产权归各电台及内容提供方所有。"),
                QStringLiteral("中国大陆境内公司不享有任何节目内容的权利，亦不对节目内容负责。"),
                QStringLiteral("中国大陆境内公司不制作、不编辑任何节目内容。"),
                QStringLiteral("著作权相关问题请联系境外运营方；技术问题请联系中国大陆境内公司。"),
                QStringLiteral("中国大陆境内公司将在收到通知后24小时内予以配合。") } },
        { QStringLiteral("五、用户责任与义务"), RadioStyle::noticeColour(4),
            { QStringLiteral("用户确认已年满18周岁并具有完全民事行为能力。"),
                QStringLiteral("用户应遵守所在地关于接收广播的法律法规。"),
                QStringLiteral("用户不得将本功能用于任何商业或公开用途。"),
                QStringLiteral("因用户不当使用引起的一切责任由用户自行承担。"),
                QStringLiteral("用户知悉本功能或其接入可能在合理通知后被暂停或终止。") } },
        { QStringLiteral("六、免责声明"), RadioStyle::noticeColour(5),
            { QStringLiteral("除已采取的合理措施外，不对电台的可用性及播放质量作任何保证。"),
                QStringLiteral("非因平台原因产生的内容问题由境外运营方负责。"),
                QStringLiteral("接收效果可能因所在位置、天气或网络状况而受到影响。"),
                QStringLiteral("各方仅对其自身原因造成的损失承担责任。"),
                QStringLiteral("本功能可能在合理通知后暂停服务。"),
                QStringLiteral("本声明未尽事宜以相关法律法规为准。") } },
        { QStringLiteral("七、法律适用与争议解决"), RadioStyle::noticeColour(6),
            { QStringLiteral("本声明适用中华人民共和国法律。"),
                QStringLiteral("本声明任一条款无效，不影响其他条款的效力。"),
                QStringLiteral("与电台功能有关的争议，由用户与境外运营方协商解决，或提交该运营方所在地法院；与本应用有"
                               "关的争议，由用户与中国大陆境内公司协商解决，或提交该公司所在地人民法院。"),
                QStringLiteral("中国用户亦可向有管辖权的中国法院提起诉讼。") } },
    };
}

// `maxHeight` is the height the dialog really gets, set as fixed at the end, and not just a bound;
// the scroll area takes up what the title and button leave.
RadioLegalDisclaimerDialog::RadioLegalDisclaimerDialog(int maxHeight, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("RadioLegalDisclaimerDialog"));
    // Read once for the label colours chosen below, whereas paintEvent() asks again at each paint.
    const bool dark = DesignTokens::isDark();
    const QColor red = DesignTokens::error();
    setFixedWidth(560);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(22, 22, 22, 20);
    column->setSpacing(14);

    auto *title = new QHBoxLayout;
    auto *warn = new QWidget;
    warn->setFixedSize(36, 36);
    warn->setStyleSheet(QStringLiteral("background: %1; border-radius: 10px;")
                            .arg(RadioStyle::withAlpha(red, 0.12).name(QColor::HexArgb)));
    auto *warnLayout = new QVBoxLayout(warn);
    warnLayout->setContentsMargins(0, 0, 0, 0);
    warnLayout->addWidget(new GlyphIcon(Icons::warning, 22, red), 0, Qt::AlignCenter);
    title->addWidget(warn);
    title->addSpacing(10);
    title->addWidget(disclaimerText(QStringLiteral("重要声明"), 20, QFont::Bold, RadioStyle::mainText(dark)), 1);
    column->addLayout(title);

    auto *content = new QWidget;
    auto *body = new QVBoxLayout(content);
    body->setContentsMargins(0, 0, 6, 0);
    body->setSpacing(12);
    auto *alert = new QWidget;
    // Named for the same reason as the notice boxes: the selector keeps the border off the icon
    // and label inside.
    alert->setObjectName(QStringLiteral("radioDisclaimerAlert"));
    alert->setAttribute(Qt::WA_StyledBackground);
    alert->setStyleSheet(
        QStringLiteral("#radioDisclaimerAlert { border: 1.5px solid %1; border-radius: 12px; background: %2; }")
            .arg(red.name(), RadioStyle::withAlpha(red, 0.06).name(QColor::HexArgb)));
    auto *alertRow = new QHBoxLayout(alert);
    alertRow->setContentsMargins(12, 10, 12, 10);
    // Aligned to the top so the icon stays beside the first line when the text wraps.
    alertRow->addWidget(new GlyphIcon(Icons::warning, 20, red), 0, Qt::AlignTop);
    alertRow->addWidget(
        disclaimerText(QStringLiteral("请仔细阅读以下条款，使用本功能即表示您完全理解并同意承担所有法律责任"), 13,
            QFont::DemiBold, red),
        1);
    body->addWidget(alert);
    // The list lives only as long as this loop, so a box must copy whatever it needs later.
    for (const Section &section : sections())
        body->addWidget(_buildNoticeBox(section, dark));

    auto *confirm = new QWidget;
    confirm->setObjectName(QStringLiteral("radioDisclaimerConfirm"));
    confirm->setAttribute(Qt::WA_StyledBackground);
    confirm->setStyleSheet(QStringLiteral("#radioDisclaimerConfirm { border: 1px solid %1; border-radius: 12px; }")
                               .arg(RadioStyle::withAlpha(red, 0.4).name(QColor::HexArgb)));
    auto *confirmColumn = new QVBoxLayout(confirm);
    confirmColumn->setContentsMargins(14, 12, 14, 12);
    auto *confirmHead = new QHBoxLayout;
    confirmHead->addWidget(new GlyphIcon(Icons::check_circle, 18, red));
    confirmHead->addWidget(disclaimerText(QStringLiteral("用户确认与承诺"), 15, QFont::Bold, red), 1);
    confirmColumn->addLayout(confirmHead);
    // The button's label is quoted here as a literal, while the button itself takes its text from
    // confirmText; a change to one calls for a look at the other.
    confirmColumn->addWidget(
        disclaimerText(QStringLiteral("点击“我已知晓并承诺”即表示您已阅读、理解并接受上述全部条款，并确认：\n"
                                      "• 本人已年满18周岁，具有完全民事行为能力\n"
                                      "• 本人接受使用本功能的全部法律风险\n"
                                      "• 本人将依法合规地使用本功能\n"
                                      "• 本人独自承担由此产生的全部法律后果"),
            13, QFont::Normal, RadioStyle::subText(dark)));
    body->addWidget(confirm);

    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("radioDisclaimerScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the content follow the width of the viewport, so the labels wrap to it. With the
    // horizontal bar switched off, wider content could not be scrolled into view.
    scroll->setWidgetResizable(true);
    scroll->setWidget(content);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    makeSeeThrough(scroll);
    // The rest needs 42 px of margins, 28 of spacing, 48 for the button and at least 36 for the
    // title row, 154 in all, which the 170 covers. A dialog of 680 px gives the area at least 510
    // px; from 370 px down the floor of 200 applies.
    scroll->setMinimumHeight(std::max(200, maxHeight - 170));
    column->addWidget(scroll, 1);

    m_confirm = new QPushButton(confirmText);
    m_confirm->setObjectName(QStringLiteral("radioDisclaimerOk"));
    m_confirm->setCursor(Qt::PointingHandCursor);
    m_confirm->setFont(AppFont::font(16, QFont::Bold));
    m_confirm->setFixedHeight(48);
    // The markers are filled by number, not by place: %1 and %2 are the ends of the gradient and
    // %3, though written first, is the text colour.
    m_confirm->setStyleSheet(
        QStringLiteral("QPushButton { color: %3; border: none; border-radius: 14px;"
                       " background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 %1, stop:1 %2); }")
            .arg(red.name(), red.darker(125).name(), QColor::fromRgba(RadioCategoryPalette::onFill).name()));
    // The layer is asked first. If there is no current window, or the layer does not close this
    // dialog, the dialog deletes itself. That has to be deleteLater(), because the button whose
    // click is being handled is its child and must outlive the handler.
    connect(m_confirm, &QPushButton::clicked, this, [this] {
        if (fw::AppWindow *window = fw::AppWindow::current(); window && window->modalLayer()->close(this))
            return;
        deleteLater();
    });
    column->addWidget(m_confirm);
    setFixedHeight(maxHeight);
}

RadioLegalDisclaimerDialog *RadioLegalDisclaimerDialog::show()
{
    fw::AppWindow *window = fw::AppWindow::current();
    // Without a window nothing is built, so callers must expect null.
    if (!window)
        return nullptr;
    // A window 1000 px high gives 680, one of 600 gives 552, and one of 300 gives 252, which is
    // raised to 320 below.
    const int height = std::min(680, window->height() - 48);
    auto *dialog = new RadioLegalDisclaimerDialog(std::max(320, height));
    fw::ModalOptions options;
    options.style = fw::ModalOptions::Style::Dialog;
    // The dialog can also be dismissed by its barrier, so its closing does not prove that the
    // button was pressed.
    options.barrierDismissible = true;
    // Not awaited, so show() returns while the dialog is still open. The dialog may later delete
    // itself, so the returned pointer must not be kept without a guard such as QPointer.
    fw::fireAndForget(
        window->modalLayer()->present(dialog, options), QStringLiteral("RadioLegalDisclaimerDialog.show"));
    return dialog;
}

void RadioLegalDisclaimerDialog::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // The theme is read at each paint, so a repaint after a theme change uses the new surface
    // colour. The corners outside the 24 px radius are left unpainted.
    p.setBrush(RadioStyle::dialogSurface(DesignTokens::isDark()));
    p.drawRoundedRect(QRectF(rect()), 24, 24);
}
