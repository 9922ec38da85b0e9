/*
 * Checks when observable values announce a change, how subscriptions end, and how bindView folds
 * several changes into one update. The counting tests go through countChanges, which connects a
 * counter to the notifier, runs the given steps and returns the count. The subscription tests hold
 * the worker they get back and end it by dispose() or by destroying its context. The bindView
 * tests have to spin the event loop after a change, because the update is queued and does not run
 * inside set().
 */
#include "framework/log_sink.h"
#include "framework/observable.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

#include <QObject>
#include <QStringList>

#include <memory>
#include <stdexcept>

namespace {

enum class Mode { a, b };

struct Record {
    QString name;
    int count = 0;
    bool operator==(const Record &) const = default;
};

template <typename O>
int countChanges(const O &observable, const std::function<void()> &steps)
{
    // The counting connection is bound to this local object and ends with it, so the same
    // observable can be counted again from zero, as the list test does for clear().
    QObject context;
    int changes = 0;
    QObject::connect(observable.notifier(), &fw::ObservableNotifier::changed, &context, [&] { ++changes; });
    steps();
    return changes;
}

// Sets the initial value again, then a different value twice.
template <typename T>
int changesForSimpleValue(T initial, T other)
{
    fw::Observable<T> observable(initial);
    return countChanges(observable, [&] {
        observable.set(initial);
        observable.set(other);
        observable.set(other);
        // An update that leaves the value as it was counts as no change, so of the four steps only
        // the first set(other) notifies.
        observable.update([](T &) {});
    });
}

} // namespace

TEST(ObservableTest, SimpleValuesNotifyOnlyOnARealChange)
{
    EXPECT_EQ(changesForSimpleValue<bool>(false, true), 1);
    EXPECT_EQ(changesForSimpleValue<int>(0, 7), 1);
    EXPECT_EQ(changesForSimpleValue<double>(0.5, 2.0), 1);
    EXPECT_EQ(changesForSimpleValue<QString>(QString(), QStringLiteral("加载中")), 1);
    EXPECT_EQ(changesForSimpleValue<Mode>(Mode::a, Mode::b), 1);
    EXPECT_EQ(changesForSimpleValue<QDateTime>(QDateTime::fromMSecsSinceEpoch(0), QDateTime::fromMSecsSinceEpoch(5)), 1);
}

TEST(ObservableTest, RecordsAndListsNotifyOnEverySet)
{
    fw::Observable<Record> record(Record{"a", 1});
    EXPECT_EQ(countChanges(record, [&] {
                  // Equal records notify even though Record can be compared: two sets and one
                  // update make 3, and the update raises count from 1 to 2.
                  record.set(Record{"a", 1});
                  record.set(Record{"a", 1});
                  record.update([](Record &r) { ++r.count; });
              }),
              3);
    EXPECT_EQ(record().count, 2);

    fw::ObservableList<int> list;
    EXPECT_EQ(countChanges(list, [&] {
                  // Both sets, the append, removeAt(0) and the update make 5; the two indexes out
                  // of range return false and notify nothing. The list goes {1, 2}, {1, 2, 3}, {2,
                  // 3}, {0, 2, 3}.
                  list.set({1, 2});
                  list.set({1, 2});
                  list.append(3);
                  EXPECT_TRUE(list.removeAt(0));
                  EXPECT_FALSE(list.removeAt(5));
                  EXPECT_FALSE(list.removeAt(-1));
                  list.update([](QList<int> &items) { items.prepend(0); });
              }),
              5);
    EXPECT_EQ(list.value(), (QList<int>{0, 2, 3}));
    EXPECT_EQ(countChanges(list, [&] { list.clear(); }), 1);
    EXPECT_TRUE(list.isEmpty());
}

TEST(ObservableTest, SubscribeDeliversTheNewValueUntilDisposed)
{
    QObject context;
    fw::Observable<int> value(0);
    QList<int> seen;
    fw::Worker worker = fw::ever(value, &context, [&](const int &v) { seen << v; });
    value.set(1);
    value.set(2);
    // Moving hands over the live subscription: the source then reads as disposed, and disposing
    // the new holder is what ends delivery.
    fw::Worker moved = std::move(worker);
    EXPECT_TRUE(worker.isDisposed());
    EXPECT_FALSE(moved.isDisposed());
    moved.dispose();
    value.set(3);
    EXPECT_EQ(seen, (QList<int>{1, 2}));
    EXPECT_TRUE(moved.isDisposed());
}

TEST(ObservableTest, DisposingTwiceOnlyNotesIt)
{
    QStringList lines;
    fw::setToolkitLogWriter([&](const QString &text, bool) { lines << text; });
    QObject context;
    fw::Observable<int> value;
    fw::Worker worker = value.subscribe(&context, [](const int &) {});
    worker.dispose();
    worker.dispose();
    // The writer refers to the local list, so it has to be taken out before the test returns.
    fw::setToolkitLogWriter({});
    EXPECT_EQ(lines, (QStringList{"Worker already disposed"}));
}

TEST(ObservableTest, ListenerErrorNeverReachesTheSetter)
{
    QObject context;
    fw::Observable<int> value;
    int later = 0;
    // The worker is dropped here and in the next call, yet the second listener still gets 4: a
    // subscription does not end with its discarded worker.
    fw::ever(value, &context, [](const int &) { throw std::runtime_error("listener failed"); });
    fw::ever(value, &context, [&](const int &v) { later = v; });
    EXPECT_NO_THROW(value.set(4));
    EXPECT_EQ(later, 4);
}

TEST(ObservableTest, ListenerEndsWithItsContext)
{
    fw::Observable<int> value;
    int calls = 0;
    auto context = std::make_unique<QObject>();
    fw::Worker worker = fw::ever(value, context.get(), [&](const int &) { ++calls; });
    value.set(1);
    context.reset();
    value.set(2);
    EXPECT_EQ(calls, 1);
    worker.dispose(); // its listener is already gone with the context
    EXPECT_TRUE(worker.isDisposed());
}

TEST(BindViewTest, CoalescesAllChangesOfOneTurnIntoOneUpdate)
{
    QObject view;
    fw::Observable<bool> loading(false);
    fw::Observable<QString> text;
    fw::ObservableList<int> items;
    int updates = 0;
    QString seenText;
    fw::Worker worker = fw::bindView(&view, {loading.notifier(), text.notifier(), items.notifier()}, [&] {
        ++updates;
        // Read when the update runs, so it sees the latest text and not the one at the time of the
        // first change.
        seenText = text();
    });
    loading.set(true);
    text.set(QStringLiteral("加载中"));
    items.append(1);
    EXPECT_EQ(updates, 0);
    testsupport::spinEvents(5);
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(seenText, QStringLiteral("加载中"));

    text.set(QStringLiteral("完成"));
    testsupport::spinEvents(5);
    EXPECT_EQ(updates, 2);
    // With no change since the last update, another turn must not run it again.
    testsupport::spinEvents(5);
    EXPECT_EQ(updates, 2);
}

TEST(BindViewTest, NoUpdateOnceTheContextIsGoneOrTheWorkerDisposed)
{
    fw::Observable<int> value;
    int updates = 0;
    auto view = std::make_unique<QObject>();
    fw::Worker first = fw::bindView(view.get(), {value.notifier()}, [&] { ++updates; });
    value.set(1);
    view.reset(); // the update is already queued
    testsupport::spinEvents(5);
    EXPECT_EQ(updates, 0);

    QObject other;
    fw::Worker second = fw::bindView(&other, {value.notifier()}, [&] { ++updates; });
    value.set(2);
    // Disposing also cancels the update that set(2) has already queued.
    second.dispose();
    value.set(3);
    testsupport::spinEvents(5);
    EXPECT_EQ(updates, 0);
}
