// What the processes and the environment say about the multiplexer around
// the launcher, and the mouse reported wherever terminfo knows it.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <term.h>
#include <vector>

#include "platform/posix/capabilities.h"

// The innermost multiplexer: the nearest ancestor that is one, else what
// the environment says, else $TERM alone (to be told by the version answer).
TEST(Capabilities, TheInnermostMultiplexer) {
    struct Case {
        std::vector<const char*> ancestors;  // nearest first
        const char* term;
        const char* sty;   // nullptr: not set
        const char* tmux;  // nullptr: not set
        Multiplexer innermost;
    };
    const char* sty = "1234.pts-0.host";
    const char* tmux = "/tmp/tmux-0/default,1,0";
    const Case cases[] = {
        {{"sh", "screen", "screen", "tmux: server"}, "screen", sty, tmux, gnuScreen},  // screen inside tmux
        {{"bash", "tmux: server", "sh", "SCREEN"}, "tmux-256color", sty, tmux, tmuxServer},  // tmux inside screen
        {{"bash", "screen"}, "xterm-256color", nullptr, nullptr, gnuScreen},  // $STY lost on the way
        {{"sudo", "bash", "tmux: server"}, "screen", nullptr, nullptr, tmuxServer},
        {{"bash", "sshd"}, "screen.xterm-256color", nullptr, nullptr, screenByNameOnly},  // reached over ssh
        {{"bash", "sshd"}, "screen", nullptr, tmux, tmuxServer},
        {{}, "screen", sty, nullptr, gnuScreen},  // no ancestors to be read
        {{}, "tmux-256color", sty, tmux, tmuxServer},
        {{}, "screen-256color", nullptr, nullptr, screenByNameOnly},
        {{"bash", "screenshot-tool"}, "xterm-256color", nullptr, nullptr, noMultiplexer},
        {{}, "xterm-256color", nullptr, nullptr, noMultiplexer},
    };
    for (const Case& c : cases) {
        std::string what = std::string(c.term) + (c.sty ? " with STY" : "") + (c.tmux ? " with TMUX" : "");
        for (const char* name : c.ancestors) what += std::string(" < ") + name;
        EXPECT_EQ(innermostMultiplexer(c.ancestors.data(), c.ancestors.size(), c.term, c.sty, c.tmux), c.innermost)
            << what;
    }
}

// The mouse is reported inside each multiplexer.
TEST(Capabilities, TheMouseInsideEachMultiplexer) {
    for (const char* term : {"screen", "screen-256color", "tmux-256color", "xterm-256color"}) {
        setenv("TERM", term, 1);
        if (cur_term != nullptr) del_curterm(cur_term);
        TerminalCapabilities caps;
        ASSERT_TRUE(loadCapabilities(caps, -1)) << term;
        EXPECT_TRUE(caps.mouseReports) << term;
    }
}
