#pragma once
// The user's part played from the program's own event loop, one step after
// the other, and the waits for what an input set going. A wait is never a
// fixed time, which a busy machine overruns: it lasts until the steps have
// run and the events they caused are handled, and a limit ends it with a
// failure that names what did not happen.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QObject>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace shelltest {

// How long a wait for what the program was asked to do may last: far above
// what it takes on a busy machine, far below the test's own limit.
inline constexpr int kWaitLimitMs = 10000;

// Delivers whatever is pending (window system events, posted events and the
// paints they ask for, deferred deletes, due timers) until a pass over the
// event queue delivers nothing more, or the limit has passed.
inline void handlePendingEvents(int limitMs = kWaitLimitMs)
{
    struct Tally : QObject {
        long long delivered = 0;
        bool eventFilter(QObject*, QEvent*) override
        {
            ++delivered;
            return false;
        }
    } tally;
    QCoreApplication::instance()->installEventFilter(&tally);
    const QDeadlineTimer deadline(limitMs);
    long long before = 0;
    do {
        before = tally.delivered;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    } while (tally.delivered != before && !deadline.hasExpired());
    QCoreApplication::instance()->removeEventFilter(&tally);
}

// The steps later() queued, for the whole program: those not yet run, those
// running now, and the round they belong to (a dropped round never runs).
struct QueuedSteps {
    int pending = 0;
    int running = 0;
    int round = 0;
};

inline QueuedSteps& queuedSteps()
{
    static QueuedSteps steps;
    return steps;
}

inline void laterFrom(std::shared_ptr<const std::vector<std::function<void()>>> steps, size_t i, int delay,
                      int round)
{
    QTimer::singleShot(delay, [steps, i, round] {
        QueuedSteps& queued = queuedSteps();
        if (round != queued.round)
            return;
        handlePendingEvents(); // what the step before caused
        ++queued.running;
        (*steps)[i]();
        --queued.running;
        if (round != queued.round)
            return;
        --queued.pending;
        if (i + 1 < steps->size())
            laterFrom(steps, i + 1, 0, round);
    });
}

// Runs the steps from the event loop one after the other (also from the
// nested loop of a drag or a modal command): the first after `first` ms (at
// the loop's next turn by default, so inside the loop that the test's next
// input starts), each further one as soon as the one before it has run and
// the events that one caused are handled, however late a busy machine runs it.
inline void later(const std::vector<std::function<void()>>& steps, int first = 0)
{
    if (steps.empty())
        return;
    QueuedSteps& queued = queuedSteps();
    queued.pending += static_cast<int>(steps.size());
    laterFrom(std::make_shared<const std::vector<std::function<void()>>>(steps), 0, first, queued.round);
}

// Handles the events as they come, and sleeps only while none is there (a
// due step is one), until done() holds or the limit has passed; whether it
// holds in the end.
inline bool waitUntil(const std::function<bool()>& done, int limitMs = kWaitLimitMs)
{
    if (done())
        return true;
    const QDeadlineTimer deadline(limitMs, Qt::PreciseTimer);
    QTimer wake; // ends a sleep that no event ends
    wake.setSingleShot(true);
    wake.setTimerType(Qt::PreciseTimer);
    while (!done() && !deadline.hasExpired()) {
        wake.start(static_cast<int>(std::max<qint64>(1, deadline.remainingTime())));
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return done();
}

// Runs the step on the modal window the next input opens, from the event
// loop as soon as the window is there (that of the window itself): looked
// for at the loop's next turn and right after each window shows, besides
// every 20 ms. A queued step, which settle() waits for. No window within the
// limit fails the test.
inline void whenModalOpens(std::function<void(QWidget*)> step, int limitMs = kWaitLimitMs)
{
    class Watch : public QObject {
    public:
        Watch(std::function<void(QWidget*)> step, int limitMs)
            : step_(std::move(step))
            , deadline_(limitMs)
            , limitMs_(limitMs)
            , round_(queuedSteps().round)
        {
            ++queuedSteps().pending;
            QCoreApplication::instance()->installEventFilter(this);
            connect(&poll_, &QTimer::timeout, this, &Watch::look);
            poll_.start(20);
            QTimer::singleShot(0, this, &Watch::look);
        }

    protected:
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::Show && watched->isWidgetType()
                && static_cast<QWidget*>(watched)->isWindow())
                QTimer::singleShot(0, this, &Watch::look); // once the window's show is through
            return false;
        }

    private:
        void look()
        {
            if (done_)
                return;
            QueuedSteps& queued = queuedSteps();
            QWidget* window = QApplication::activeModalWidget();
            if (round_ == queued.round && !window && !deadline_.hasExpired())
                return;
            done_ = true;
            poll_.stop();
            QCoreApplication::instance()->removeEventFilter(this);
            deleteLater();
            if (round_ != queued.round)
                return;
            if (window) {
                ++queued.running;
                step_(window);
                --queued.running;
            } else {
                ADD_FAILURE() << "no modal window opened within " << limitMs_ << " ms";
            }
            if (round_ == queued.round)
                --queued.pending;
        }

        std::function<void(QWidget*)> step_;
        QDeadlineTimer deadline_;
        int limitMs_;
        int round_;
        QTimer poll_;
        bool done_ = false;
    };
    new Watch(std::move(step), limitMs);
}

// Waits until every step later() queued has run and the events the steps
// and the test's own inputs caused are handled. Steps that have not run
// within the limit fail the test and are dropped, so that none of them runs
// in a later test or row. From inside a step it only handles the events: the
// steps after it cannot run before it ends.
inline void settle(int limitMs = kWaitLimitMs)
{
    QueuedSteps& queued = queuedSteps();
    if (queued.running == 0 && !waitUntil([&] { return queued.pending == 0; }, limitMs)) {
        ADD_FAILURE() << queued.pending << " queued step(s) did not run within " << limitMs << " ms";
        queued.pending = 0;
        ++queued.round;
    }
    handlePendingEvents(limitMs);
}

} // namespace shelltest
