/*
 * Keeps lists of command, update, notification and idle registrations, and answers each lookup by
 * scanning for the matching entry with the lowest route target. Commands and notifications run
 * through run(), which counts the nesting depth. When the outermost input ends, runIdle drains the
 * work queued by whenIdle and then calls the idle handlers. Registrations stay until removeTarget
 * or clear removes them.
 */
#include "platform/CommandDispatcher.h"

#include <algorithm>

namespace platform {

void CommandDispatcher::on(CommandTarget target, int id, std::function<void()> handler)
{
    handlers_.push_back({target, id, id, [h = std::move(handler)](int) { h(); }});
}

void CommandDispatcher::onRange(CommandTarget target, int first, int last, Handler handler)
{
    handlers_.push_back({target, first, last, std::move(handler)});
}

void CommandDispatcher::onUpdate(CommandTarget target, int id, Updater updater)
{
    updaters_.push_back({target, id, id, std::move(updater)});
}

void CommandDispatcher::onUpdateRange(CommandTarget target, int first, int last, Updater updater)
{
    updaters_.push_back({target, first, last, std::move(updater)});
}

void CommandDispatcher::onNotify(CommandTarget target, int controlId, int code, NotifyHandler handler)
{
    notifies_.push_back({target, controlId, code, std::move(handler)});
}

const CommandDispatcher::Range* CommandDispatcher::findHandler(int id) const
{
    const Range* best = nullptr;
    for (const Range& r : handlers_) {
        if (id < r.first || id > r.last)
            continue;
        // The comparison is strict, so among entries of the same target the one registered first
        // wins, and a later overlapping range of that target is never reached.
        if (!best || static_cast<int>(r.target) < static_cast<int>(best->target))
            best = &r;
    }
    return best;
}

bool CommandDispatcher::dispatch(int id)
{
    const Range* r = findHandler(id);
    if (!r)
        return false;
    // The handler is copied before it runs, because registering or removing entries can reallocate
    // handlers_ and leave r dangling.
    Handler h = r->handler; // the handler may register or remove entries
    run([&] { h(id); });
    return true;
}

bool CommandDispatcher::handles(int id) const { return findHandler(id) != nullptr; }

CommandUI CommandDispatcher::query(int id) const
{
    CommandUI ui;
    ui.id = id;
    const UpdateRange* best = nullptr;
    for (const UpdateRange& u : updaters_) {
        if (id < u.first || id > u.last)
            continue;
        if (!best || static_cast<int>(u.target) < static_cast<int>(best->target))
            best = &u;
    }
    // An update handler decides alone, even for an id that no command handler takes.
    if (best) {
        best->updater(ui);
        return ui;
    }
    ui.enabled = handles(id);
    return ui;
}

bool CommandDispatcher::notify(int controlId, int code, int detail)
{
    const NotifyEntry* best = nullptr;
    for (const NotifyEntry& n : notifies_) {
        if (n.controlId != controlId || n.code != code)
            continue;
        if (!best || static_cast<int>(n.target) < static_cast<int>(best->target))
            best = &n;
    }
    if (!best)
        return false;
    NotifyHandler h = best->handler;
    run([&] { h(controlId, code, detail); });
    return true;
}

void CommandDispatcher::run(const std::function<void()>& input)
{
    ++depth_;
    try {
        input();
    } catch (...) {
        --depth_;
        throw;
    }
    // Only the outermost input brings the depth back to zero; nested inputs leave the idle work to
    // it.
    if (--depth_ == 0)
        runIdle();
}

void CommandDispatcher::whenIdle(std::function<void()> work)
{
    if (depth_ == 0)
        work();
    else
        pending_.push_back(std::move(work));
}

void CommandDispatcher::onIdle(CommandTarget target, std::function<void()> idle)
{
    idles_.push_back({target, std::move(idle)});
    // The sort is stable, so idle handlers of one target keep their registration order: two App
    // handlers run in the order onIdle added them.
    std::stable_sort(idles_.begin(), idles_.end(), [](const IdleEntry& a, const IdleEntry& b) {
        return static_cast<int>(a.target) < static_cast<int>(b.target);
    });
}

void CommandDispatcher::runIdle()
{
    // What the idle work itself sets off (a pane's fill raises its edits'
    // notifications) belongs to it: no idle work of its own.
    ++depth_;
    // Work queued by this work lands in the emptied pending_ and runs in the next round, until no
    // work is left.
    while (!pending_.empty()) {
        std::vector<std::function<void()>> work;
        work.swap(pending_);
        for (auto& w : work)
            w();
    }
    const std::vector<IdleEntry> idles = idles_; // an idle handler may register or remove entries
    for (const IdleEntry& i : idles)
        i.idle();
    --depth_;
}

void CommandDispatcher::removeTarget(CommandTarget target)
{
    // Work queued by whenIdle carries no target and stays queued.
    std::erase_if(handlers_, [target](const Range& r) { return r.target == target; });
    std::erase_if(updaters_, [target](const UpdateRange& u) { return u.target == target; });
    std::erase_if(notifies_, [target](const NotifyEntry& n) { return n.target == target; });
    std::erase_if(idles_, [target](const IdleEntry& i) { return i.target == target; });
}

void CommandDispatcher::clear()
{
    handlers_.clear();
    updaters_.clear();
    notifies_.clear();
    idles_.clear();
    pending_.clear();
}

CommandDispatcher& commands()
{
    // Created on the first call; the whole program shares this one instance.
    static CommandDispatcher dispatcher;
    return dispatcher;
}

} // namespace platform
