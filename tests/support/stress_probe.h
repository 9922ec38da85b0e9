#pragma once

#include <QImage>
#include <QString>

#include <algorithm>
#include <functional>

namespace testsupport {

/// Where a stress mark (U+0301) lands in a rendered word. `render` draws a text dark on white
/// into images of one fixed size, the text at the same origin every time. The stressed vowel's
/// columns run from just past the ink of the letters before it to its own right edge; the mark's
/// ink is what the marked word adds to the bare word above the vowel's top.
struct StressProbe {
    struct Span {
        int left = -1;
        int right = -1;
        bool empty() const { return right < left || right < 0; }
    };
    Span vowel;
    Span mark;
    int markPixels = 0;

    bool markOnVowel(int slack = 1) const
    {
        return markPixels > 0 && !vowel.empty() && mark.left >= vowel.left - slack && mark.right <= vowel.right + slack;
    }

    static bool inked(QRgb pixel) { return qGray(pixel) < 150; }

    static int rightmostInk(const QImage &image)
    {
        for (int x = image.width() - 1; x >= 0; --x)
            for (int y = 0; y < image.height(); ++y)
                if (inked(image.pixel(x, y)))
                    return x;
        return -1;
    }

    static StressProbe measure(const std::function<QImage(const QString &)> &render, const QString &word)
    {
        StressProbe probe;
        const int markAt = int(word.indexOf(QChar(0x0301)));
        if (markAt < 1)
            return probe;
        const QString bareWord = QString(word).remove(QChar(0x0301));
        const QImage before = render(bareWord.left(markAt - 1));
        const QImage upTo = render(bareWord.left(markAt));
        const QImage bare = render(bareWord);
        const QImage marked = render(word);
        probe.vowel = { rightmostInk(before) + 1, rightmostInk(upTo) };
        if (probe.vowel.empty())
            return probe;

        int vowelTop = upTo.height();
        for (int y = 0; y < upTo.height() && vowelTop == upTo.height(); ++y)
            for (int x = probe.vowel.left; x <= probe.vowel.right; ++x)
                if (inked(upTo.pixel(x, y))) {
                    vowelTop = y;
                    break;
                }
        for (int y = 0; y < vowelTop - 1; ++y) {
            for (int x = 0; x < marked.width(); ++x) {
                if (!inked(marked.pixel(x, y)) || inked(bare.pixel(x, y)))
                    continue;
                ++probe.markPixels;
                probe.mark.left = probe.mark.left < 0 ? x : std::min(probe.mark.left, x);
                probe.mark.right = std::max(probe.mark.right, x);
            }
        }
        return probe;
    }
};

} // namespace testsupport
