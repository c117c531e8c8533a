// clang-format off
// GoogleTest before Xlib: Xlib defines None as a macro.
#include <gtest/gtest.h>
#include <X11/Xlib.h>
// clang-format on
#include "platform/gtk/desktop_process.hpp"

#include <cstdio>
#include <gtk/gtk.h>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // Listing the tests (CTest's discovery at build time) needs no display.
    if (GTEST_FLAG_GET(list_tests)) {
        return RUN_ALL_TESTS();
    }
    // What ships: the program's own set-up of the process, painting choice included.
    pebblewick::gtk::prepare_desktop_process();
    if (!gtk_init_check(&argc, &argv)) {
        std::fprintf(stderr, "These tests need a display (run them through scripts/with-display.sh)\n");
        return 1;
    }
    return RUN_ALL_TESTS();
}
