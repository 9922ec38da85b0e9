#pragma once

#include <memory>
#include <optional>
#include <utility>

/// An optional value held apart behind one pointer: a record that most often lacks the value
/// pays 8 bytes for it where std::optional holds the value's whole room in each. Copies copy the
/// value; reads and compares as std::optional<T> does.
template <class T>
class OptionalBox {
public:
    OptionalBox() = default;
    OptionalBox(std::nullopt_t) { }
    OptionalBox(T value) : m_value(std::make_unique<T>(std::move(value))) { }
    OptionalBox(std::optional<T> value) : m_value(value ? std::make_unique<T>(std::move(*value)) : nullptr) { }
    OptionalBox(const OptionalBox &other) : m_value(copied(other)) { }
    OptionalBox(OptionalBox &&) noexcept = default;
    OptionalBox &operator=(const OptionalBox &other)
    {
        if (this != &other)
            m_value = copied(other);
        return *this;
    }
    OptionalBox &operator=(OptionalBox &&) noexcept = default;

    bool has_value() const { return bool(m_value); }
    explicit operator bool() const { return has_value(); }
    const T &operator*() const { return *m_value; }
    const T *operator->() const { return m_value.get(); }
    const T &value() const
    {
        if (!m_value)
            throw std::bad_optional_access();
        return *m_value;
    }
    T value_or(T fallback) const { return m_value ? *m_value : std::move(fallback); }
    void reset() { m_value.reset(); }
    operator std::optional<T>() const { return m_value ? std::optional<T>(*m_value) : std::nullopt; }

    friend bool operator==(const OptionalBox &a, const OptionalBox &b)
    {
        return a.has_value() == b.has_value() && (!a.m_value || *a.m_value == *b.m_value);
    }
    friend bool operator==(const OptionalBox &a, const std::optional<T> &b)
    {
        return a.has_value() == b.has_value() && (!a.m_value || *a.m_value == *b);
    }
    friend bool operator==(const OptionalBox &a, std::nullopt_t) { return !a.has_value(); }

private:
    static std::unique_ptr<T> copied(const OptionalBox &other)
    {
        return other.m_value ? std::make_unique<T>(*other.m_value) : nullptr;
    }

    std::unique_ptr<T> m_value;
};
