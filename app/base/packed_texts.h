#pragma once

#include <QString>
#include <QStringView>

#include <array>
#include <utility>

namespace textblock {

// A block holds the texts of several records, so its header and the allocator's cost each a few
// bytes; small, since a text kept on its own keeps its whole block.
constexpr qsizetype kBlockUnits = 512;
/// The most units a record places in the shared block; longer texts get a block of their own.
constexpr qsizetype kMostShared = kBlockUnits / 4;

/// Room for `units` (at most kBlockUnits) characters in the block being filled on this thread,
/// from `offset` on counted from the block's data; a fresh block starts when the room left is too
/// small. The block keeps a reference of its own while it fills, so no text in it grows in place
/// over the room still to fill.
struct Room {
    QString *block;
    qsizetype offset;
};
Room reserve(qsizetype units);

/// Copies the non-empty `texts` into one block, each followed by a terminator as QString keeps
/// one after its characters: the shared block when they are short, else a block of their own.
/// `*block` takes a reference to it (nullptr when all are empty); `at[i]` is where text i starts
/// and `at[count]` where the last ends, counted from the block's data start; an empty text has
/// `at[i + 1] == at[i]`.
void pack(const QString *texts, int count, QArrayData **block, quint32 *at);
const char16_t *start(const QArrayData *block);
/// A QString over `size` characters of `block` from `at`, holding a reference of its own.
QString share(QArrayData *block, quint32 at, qsizetype size);
void retain(QArrayData *block);
void release(QArrayData *block);

} // namespace textblock

/// The N texts of a record in one shared character block: the record keeps one reference to the
/// block and where each text starts, 8 bytes and 4 a text, where N strings take 24 bytes each for
/// their heads alone. A text read out is a QString sharing the block's characters (no copy; a
/// change to it copies it out first, as QString always does). Setting a text places the record's
/// texts anew, so the other records sharing the old block never see the change. The texts named
/// in `KeepsNull` (the optional ones) tell a null text from an empty one; the others read empty
/// as the null string, as QString compares them alike. Equal texts compare equal wherever held.
template <int N, quint16 KeepsNull = quint16((1u << N) - 1)>
class PackedTexts {
    static_assert(N > 0 && N <= 16);

public:
    PackedTexts() = default;
    explicit PackedTexts(const std::array<QString, N> &texts)
    {
        textblock::pack(texts.data(), N, &m_block, m_at.data());
        for (int i = 0; i < N; ++i)
            m_nonNull |= quint16(texts[i].isNull() ? 0u : 1u << i) & KeepsNull;
    }
    PackedTexts(const PackedTexts &other) : m_block(other.m_block), m_at(other.m_at), m_nonNull(other.m_nonNull)
    {
        textblock::retain(m_block);
    }
    PackedTexts(PackedTexts &&other) noexcept
        : m_block(std::exchange(other.m_block, nullptr)), m_at(std::exchange(other.m_at, {})),
          m_nonNull(std::exchange(other.m_nonNull, 0))
    {
    }
    PackedTexts &operator=(PackedTexts other) noexcept
    {
        std::swap(m_block, other.m_block);
        std::swap(m_at, other.m_at);
        std::swap(m_nonNull, other.m_nonNull);
        return *this;
    }
    ~PackedTexts() { textblock::release(m_block); }

    bool isNull(int i) const { return !(m_nonNull >> i & 1u) && size(i) == 0; }
    qsizetype size(int i) const { return m_at[i + 1] == m_at[i] ? 0 : qsizetype(m_at[i + 1] - m_at[i] - 1); }
    /// Valid while this record (or another holder of its block) lives.
    QStringView view(int i) const
    {
        return m_block ? QStringView(textblock::start(m_block) + m_at[i], size(i)) : QStringView();
    }
    /// Text i, sharing the block's characters; the null string when it is null.
    QString text(int i) const
    {
        if (const qsizetype n = size(i))
            return textblock::share(m_block, m_at[i], n);
        return isNull(i) ? QString() : QString::fromUtf16(u"", 0);
    }
    std::array<QString, N> texts() const
    {
        std::array<QString, N> all;
        for (int i = 0; i < N; ++i)
            all[i] = text(i);
        return all;
    }
    void set(int i, QString value)
    {
        std::array<QString, N> all = texts();
        all[i] = std::move(value);
        *this = PackedTexts(all);
    }

    friend bool operator==(const PackedTexts &a, const PackedTexts &b)
    {
        if (a.m_nonNull != b.m_nonNull)
            return false;
        for (int i = 0; i < N; ++i) {
            if (a.view(i) != b.view(i))
                return false;
        }
        return true;
    }

private:
    QArrayData *m_block = nullptr;
    std::array<quint32, N + 1> m_at{};
    quint16 m_nonNull = 0;
};
