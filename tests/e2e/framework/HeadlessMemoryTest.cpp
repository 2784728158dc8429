// A long headless run of the title page: the software rasteriser queues frames nobody waits
// for, so without the display's fence its memory grows by hundreds of megabytes a minute.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "engine/scene/SceneModule.h"
#include "engine/ui/UI.h"
#include "tests/e2e/framework/SwitchPages.h"

namespace {

long ResidentKb() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            long kb = 0;
            status >> kb;
            return kb;
        }
        status.ignore(1 << 12, '\n');
    }
    return 0;
}

class HeadlessMemory : public SwitchHost {};

TEST_F(HeadlessMemory, TheTitlePageKeepsItsMemoryFlatOverThreeThousandFrames) {
    auto& host = Start("Launch");
    // A small image keeps the run short; the queue grows at any size.
    ASSERT_TRUE(host.RunScriptText("window 640 360").Ok());
    host.Frames(500);  // past the splash, the page built and warm
    const long warm = ResidentKb();
    host.Frames(2500);
    const long grown = ResidentKb() - warm;
    EXPECT_LT(grown, 40 * 1024) << "resident memory grew by " << grown / 1024 << " MB";
}

}  // namespace
