// What the environment says about the multiplexer around the launcher: the
// mouse is reported wherever terminfo knows it (on the Linux console only
// with gpm), and only GNU screen holds a lone ESC back while it is.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <term.h>

#include "platform/posix/capabilities.h"

TEST(Capabilities, TheMouseAndTheHeldEscapeInEachMultiplexer) {
    struct Case {
        const char* term;
        const char* sty;   // nullptr: not set
        const char* tmux;  // nullptr: not set
        bool mouse, escapeHeldBack;
    };
    const Case cases[] = {
        {"screen", "1234.pts-0.host", nullptr, true, true},
        {"screen.xterm-256color", "1234.pts-0.host", nullptr, true, true},
        {"screen-256color", nullptr, nullptr, true, true},      // $STY lost on the way, as through sudo
        {"xterm-256color", "1234.pts-0.host", nullptr, true, true},  // screen told to name another type
        {"screen", nullptr, "/tmp/tmux-0/default,1,0", true, false},  // tmux's own default type
        {"tmux-256color", nullptr, "/tmp/tmux-0/default,1,0", true, false},
        {"tmux-256color", "1234.pts-0.host", "/tmp/tmux-0/default,1,0", true, false},  // tmux inside screen
        {"xterm-256color", nullptr, nullptr, true, false},
    };
    for (const Case& c : cases) {
        setenv("TERM", c.term, 1);
        if (c.sty) setenv("STY", c.sty, 1); else unsetenv("STY");
        if (c.tmux) setenv("TMUX", c.tmux, 1); else unsetenv("TMUX");
        if (cur_term != nullptr) del_curterm(cur_term);
        TerminalCapabilities caps;
        ASSERT_TRUE(loadCapabilities(caps, -1)) << c.term;
        std::string what = std::string(c.term) + (c.sty ? " with STY" : "") + (c.tmux ? " with TMUX" : "");
        EXPECT_EQ(caps.mouseReports, c.mouse) << what;
        EXPECT_EQ(caps.escapeHeldBack, c.escapeHeldBack) << what;
    }
    unsetenv("STY");
    unsetenv("TMUX");
}
