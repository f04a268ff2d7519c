#pragma once
// The command route of the main program: every ribbon element, menu entry,
// accelerator and pane control sends its numeric command id here, and the
// handlers registered by the view, the document, the main frame and the
// application are tried in that order; the first one that has the id takes it.
// The same route answers the "update" question (enabled, checked) for each id.
//
//   commands().on(platform::CommandTarget::Document, 57601, [&] { OnFileOpen(); });
//   commands().onUpdate(platform::CommandTarget::App, 32794,
//                       [&](platform::CommandUI& ui) { ui.SetCheck(showToolWidth); });
//   commands().dispatch(57601);
//
// Control notifications of the panes (a button clicked, an edit changed) go
// the same way, keyed by control id and notification code.
//
// Every command and notification is one input; so is whatever the program
// runs through run() (the view's mouse and keys). When the outermost input is
// done, the idle work follows at once, as the framework's idle update follows
// every message: first the work the input left for that moment (whenIdle),
// then the idle handlers (the command states).

#include <functional>
#include <map>
#include <utility>
#include <vector>

namespace platform {

// Route order: the view first, the application last.
enum class CommandTarget { View = 0, Document = 1, Frame = 2, App = 3 };

// Notification codes of the controls (the Windows numbers).
inline constexpr int kNotifyClicked = 0;       // BN_CLICKED
inline constexpr int kNotifySelChange = 1;     // CBN_SELCHANGE / LBN_SELCHANGE
inline constexpr int kNotifyEditChange = 0x300; // EN_CHANGE
inline constexpr int kNotifyDeltaPos = -722;   // UDN_DELTAPOS

// The answer of an update handler for one command.
struct CommandUI {
    int id = 0;
    bool enabled = true;
    int check = 0; // 0 unchecked, 1 checked
    bool radio = false;
    void Enable(bool on = true) { enabled = on; }
    void SetCheck(int state = 1) { check = state; }
    void SetRadio(bool on = true)
    {
        radio = true;
        check = on ? 1 : 0;
    }
};

class CommandDispatcher {
public:
    using Handler = std::function<void(int id)>;
    using Updater = std::function<void(CommandUI& ui)>;
    using NotifyHandler = std::function<void(int controlId, int code, int detail)>;

    void on(CommandTarget target, int id, std::function<void()> handler);
    void onRange(CommandTarget target, int first, int last, Handler handler);
    void onUpdate(CommandTarget target, int id, Updater updater);
    void onUpdateRange(CommandTarget target, int first, int last, Updater updater);
    void onNotify(CommandTarget target, int controlId, int code, NotifyHandler handler);

    // Runs the first handler on the route; false when nobody handles the id.
    bool dispatch(int id);
    // Whether a handler exists for the id.
    bool handles(int id) const;
    // Enabled and check state: the first update handler on the route decides;
    // without one the command is enabled exactly when it has a handler.
    CommandUI query(int id) const;
    // A control notification; false when nobody handles it.
    bool notify(int controlId, int code, int detail = 0);

    // Runs an input that does not come along the route as one input.
    void run(const std::function<void()>& input);
    // True while an input runs.
    bool busy() const { return depth_ > 0; }
    // Work for the end of the input under way; at once when none runs.
    void whenIdle(std::function<void()> work);
    // Runs after every input, in route order.
    void onIdle(CommandTarget target, std::function<void()> idle);

    // Forgets everything one target registered (its object goes away).
    void removeTarget(CommandTarget target);
    void clear();

private:
    struct Range {
        CommandTarget target;
        int first;
        int last;
        Handler handler;
    };
    struct UpdateRange {
        CommandTarget target;
        int first;
        int last;
        Updater updater;
    };
    struct NotifyEntry {
        CommandTarget target;
        int controlId;
        int code;
        NotifyHandler handler;
    };
    struct IdleEntry {
        CommandTarget target;
        std::function<void()> idle;
    };
    const Range* findHandler(int id) const;
    void runIdle();
    std::vector<Range> handlers_;
    std::vector<UpdateRange> updaters_;
    std::vector<NotifyEntry> notifies_;
    std::vector<IdleEntry> idles_;
    std::vector<std::function<void()>> pending_;
    int depth_ = 0;
};

// The dispatcher of the program.
CommandDispatcher& commands();

} // namespace platform
