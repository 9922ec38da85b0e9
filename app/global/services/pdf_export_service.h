#pragma once

#include "base/bean/reroror_word_dto.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

#include <QCoroTask>

#include <memory>
#include <optional>

class QWidget;

/// Renders a wordbook's word list as printable page pictures: a title page, then pages of six
/// words, each an A4-proportioned 595 × 842 sheet captured at ratio 2 (1190 × 1684 PNG). Pictures
/// only, in memory, in page order. Stateless.
class PdfExportService {
public:
    static constexpr int pageWidth = 595;
    static constexpr int pageHeight = 842;
    static constexpr int pixelRatio = 2;
    static constexpr int wordsPerPage = 6;
    /// The pause before each page's second paint.
    static constexpr qint64 defaultPageWaitMs = 300;
    static inline const QString tag = QStringLiteral("PdfExportService");

    /// Title page first, then one picture per page of words (a page that fails to render is left
    /// out and the next ones move up). Throws std::runtime_error "单词列表为空" for no words and
    /// "标题页图片生成失败" when the title page cannot be made.
    static QCoro::Task<QList<QByteArray>> generateWordbookImages(QString title, QList<RerororWordDto> words,
                                                                 qint64 pageWaitMs = defaultPageWaitMs);

    /// ceil(words / 6).
    static int pageCount(int wordCount);

    static std::unique_ptr<QWidget> _buildTitlePageWidget(const QDate &date, const QString &title);
    static std::unique_ptr<QWidget> _buildWordsPageWidget(int firstIndex, QList<RerororWordDto> words);

private:
    static QCoro::Task<std::optional<QByteArray>> _widgetToImage(std::unique_ptr<QWidget> view, qint64 waitMs);
};
